#include "platform/standard_folders.h"

#include "platform/file_name.h"
#include "platform/home.h"
#include "platform/small_file.h"

#include <QDir>

#include <optional>

namespace platform {

namespace {

// The freedesktop base-directory rule: a relative value is invalid and
// ignored.
QString baseFolder(const char* variable, const QString& fallback) {
    const QString configured = environmentPath(variable);
    if (configured.startsWith(u'/')) return QDir::cleanPath(configured);
    return homePath() + u'/' + fallback;
}

// One value of user-dirs.dirs: a double-quoted "$HOME/..." or absolute
// path, as xdg-user-dirs writes and reads it.
std::optional<QString> userDirsValue(const QString& text, const QString& key, const QString& home) {
    for (const QString& rawLine : text.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(u'#') || !line.startsWith(key + u'=')) continue;
        QString value = line.mid(key.size() + 1);
        if (value.size() < 2 || !value.startsWith(u'"') || !value.endsWith(u'"')) continue;
        value = value.mid(1, value.size() - 2);
        if (value.startsWith(QStringLiteral("$HOME")))
            value = home + value.mid(5);
        else if (!value.startsWith(u'/'))
            continue;
        value = QDir::cleanPath(value);
        // A user folder set to the home means the folder is switched off.
        if (value == home) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

QString userFolder(const char* key, const QString& englishName) {
    const QString home = homePath();
    // The file is a few lines; anything larger is not one. Its paths are
    // the folders' bytes, decoded as file names are.
    const auto bytes =
        readSmallFile(baseFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/user-dirs.dirs"),
                      64 * 1024 - 1);
    if (bytes) {
        if (const auto value = userDirsValue(fileNameText(*bytes), QString::fromUtf8(key), home)) return *value;
    }
    return home + u'/' + englishName;
}

}  // namespace

QString standardFolder(StandardFolder kind) {
    switch (kind) {
        case StandardFolder::cache: return baseFolder("XDG_CACHE_HOME", QStringLiteral(".cache"));
        case StandardFolder::config: return baseFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
        case StandardFolder::data: return baseFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
        case StandardFolder::downloads: return userFolder("XDG_DOWNLOAD_DIR", QStringLiteral("Downloads"));
        case StandardFolder::desktop: return userFolder("XDG_DESKTOP_DIR", QStringLiteral("Desktop"));
        case StandardFolder::documents: return userFolder("XDG_DOCUMENTS_DIR", QStringLiteral("Documents"));
        case StandardFolder::videos: return userFolder("XDG_VIDEOS_DIR", QStringLiteral("Videos"));
        case StandardFolder::music: return userFolder("XDG_MUSIC_DIR", QStringLiteral("Music"));
        case StandardFolder::pictures: return userFolder("XDG_PICTURES_DIR", QStringLiteral("Pictures"));
    }
    return homePath();
}

std::optional<QString> standardFolderInHome(StandardFolder kind) {
    const QString folder = standardFolder(kind);
    // The home is compared in its canonical spelling, so the folder is too:
    // one named through a link to the home (/home -> var/home) lies in it,
    // and one that a link inside the home leads out of does not. A folder
    // not made yet holds nothing; it is used as written.
    const QString place = resolvedFileName(folder).value_or(folder);
    if (!place.startsWith(homePath() + u'/')) return std::nullopt;
    return place;
}

}  // namespace platform
