/*
 * Locates and reads the settings KDE and GNOME keep, for parsers that live elsewhere. KDE's come
 * from a text file that is split into group, key and value; GNOME's come from the output of a tool
 * run with a time limit.
 */
#include "platform/linux/desktop_settings.h"

#include "platform/file_name.h"
#include "platform/home.h"
#include "platform/small_file.h"

#include <QDir>

namespace platform::desktop {

namespace {

// A slow or hung settings daemon must not keep the answer from settling.
constexpr double kToolTimeout = 2.0;

// kdeglobals is small; a larger file is not one KDE wrote.
constexpr qint64 kKdeGlobalsLimit = 1 << 20;

QString configHome() {
    const QString xdg = environmentPath("XDG_CONFIG_HOME");
    // An unset or relative XDG_CONFIG_HOME falls through to ".config" in the home folder.
    if (QDir::isAbsolutePath(xdg)) return xdg;
    return homePath() + QStringLiteral("/.config");
}

}  // namespace

QString kdeGlobalsPath() { return configHome() + QStringLiteral("/kdeglobals"); }

QString dconfUserPath() { return configHome() + QStringLiteral("/dconf/user"); }

bool runningKde() {
    // The variable is a colon-separated list, so a whole entry must match, in either case.
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    return desktops.contains(QStringLiteral("KDE"), Qt::CaseInsensitive);
}

std::optional<QByteArray> readKdeGlobals() {
    return readSmallFile(kdeGlobalsPath(), kKdeGlobalsLimit);
}

void forEachKdeEntry(const QByteArray& contents,
                     const std::function<void(const QByteArray& group, const QByteArray& key,
                                              const QByteArray& value)>& visit) {
    QByteArray group;
    for (const QByteArray& rawLine : contents.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';')) continue;
        if (line.startsWith('[')) {
            // A header without its closing bracket clears the group, so the entries after it are
            // not credited to the previous one.
            group = line.endsWith(']') ? line.mid(1, line.size() - 2) : QByteArray();
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0) continue;
        QByteArray key = line.left(equals).trimmed();
        // "ColorScheme[$e]" has its bracket at 11 and is cut to "ColorScheme".
        if (const qsizetype bracket = key.indexOf('['); bracket > 0) key.truncate(bracket);
        // Splitting at the first "=" leaves later ones in the value.
        visit(group, key, line.mid(equals + 1).trimmed());
    }
}

std::optional<QByteArray> runSettingsTool(const QString& program, const QStringList& arguments) {
    const ProcessResult result = runProcess({program, arguments, kToolTimeout, {}});
    if (result.launchError || result.status != 0) return std::nullopt;
    return result.output;
}

}  // namespace platform::desktop
