#include "services/storage_reports.h"
#include "platform/file_name.h"

#include "services/system_command.h"

#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

namespace Storage {

namespace {

constexpr qsizetype kLargeFileLimit = 20;
constexpr double kIndexSeconds = 5.0;
constexpr char kLargeFileBytes[] = "104857600";

// Whether every character of `text` stands for itself in a file URI,
// however the index spells the rest: letters, digits, "-", ".", "_", "/".
bool isPlainInUri(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
           c == u'.' || c == u'_' || c == u'/';
}

// The file URI that every file below `folder` begins with, as far as it can
// be written without knowing how the index escapes: up to the last "/"
// before the first character that is not plain. The files found are still
// checked to lie below the folder.
QString uriPrefix(const QString& folder) {
    QString plain = folder == QStringLiteral("/") ? QString() : folder;
    plain.append(u'/');
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (isPlainInUri(plain[i])) continue;
        plain.truncate(plain.lastIndexOf(u'/', i) + 1);
        break;
    }
    return QStringLiteral("file://") + plain;
}

// Whether the absolute `path` names its file in one way only: no empty,
// "." or ".." component. The index writes none, and one decoded from
// "%2E%2E" would lead a path that begins like the folder's out of it.
bool isPlainPath(const QByteArray& path) {
    if (!path.startsWith('/')) return false;
    for (const QByteArray& component : path.mid(1).split('/')) {
        if (component.isEmpty() || component == "." || component == "..") return false;
    }
    return true;
}

// The paths the desktop's search index holds for files of at least
// 104,857,600 bytes below `folder`; none when its tool is missing, fails or
// does not answer in time.
QStringList trackerPaths(const QString& folder) {
    const std::optional<QString> tracker = SystemCommand::tracker();
    if (!tracker) return {};
    const SystemCommand::Output output =
        SystemCommand::run(*tracker,
                           {QStringLiteral("sparql"), QStringLiteral("--dbus-service"),
                            QStringLiteral("org.freedesktop.Tracker3.Miner.Files"), QStringLiteral("--query"),
                            trackerLargeFilesQuery(folder)},
                           kIndexSeconds);
    const QString below = folder == QStringLiteral("/") ? folder : folder + u'/';
    QStringList paths;
    for (const QString& path : trackerAnswerPaths(output.text)) {
        if (path.startsWith(below)) paths.append(path);
    }
    return paths;
}

// The entries of the regular files at `paths` that lie on the folder's
// device, links not followed.
QList<DiskEntry> largeFileEntries(const QStringList& paths, const FileIdentity& folder) {
    QList<DiskEntry> entries;
    for (const QString& line : paths) {
        // The index answers with absolute paths; anything else (an error
        // text) must not be looked up relative to the working folder.
        if (!line.startsWith(u'/')) continue;
        struct stat st {};
        if (::lstat(platform::fileNameBytes(line).constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const FileIdentity identity = FileIdentity::fromStat(st);
        if (identity.device != folder.device) continue;
        DiskEntry entry;
        entry.url = line;
        entry.name = lastPathComponent(line);
        entry.group = QFileInfo(line).path();
        entry.bytes = static_cast<std::int64_t>(st.st_blocks) * 512;
        entry.identity = identity;
        entries.append(entry);
    }
    return entries;
}

}  // namespace

QString trackerLargeFilesQuery(const QString& folder) {
    // Size first: a name may hold the ", " between the two columns.
    return QStringLiteral("SELECT ?size ?url WHERE { ?file a nfo:FileDataObject ; nfo:fileSize ?size ; nie:url ?url . "
                          "FILTER (?size >= %1 && STRSTARTS(?url, \"%2\")) }")
        .arg(QLatin1String(kLargeFileBytes), uriPrefix(folder));
}

QStringList trackerAnswerPaths(const QString& answer) {
    static const QString scheme = QStringLiteral("file:///");
    QStringList paths;
    QSet<QString> listed;
    for (const QString& line : answer.split(u'\n', Qt::SkipEmptyParts)) {
        const QString row = line.trimmed();
        const qsizetype separator = row.indexOf(QStringLiteral(", "));
        if (separator <= 0) continue;
        bool isSize = true;
        for (const QChar c : QStringView(row).left(separator)) isSize = isSize && c >= u'0' && c <= u'9';
        const QString url = row.mid(separator + 2);
        if (!isSize || !url.startsWith(scheme)) continue;
        // The URI escapes the path's bytes; they are the name, whatever
        // their encoding.
        const QByteArray bytes = QByteArray::fromPercentEncoding(url.mid(scheme.size() - 1).toUtf8());
        if (bytes.contains('\0') || !isPlainPath(bytes)) continue;
        QString path = platform::fileNameText(bytes);
        if (listed.contains(path)) continue;
        listed.insert(path);
        paths.append(std::move(path));
    }
    return paths;
}

QList<DiskEntry> largeFiles(const QString& folder) {
    const SystemCommand::Output output =
        SystemCommand::run(QStringLiteral("/usr/bin/mdfind"),
                           {QStringLiteral("-onlyin"), folder, QStringLiteral("kMDItemFSSize >= 104857600")},
                           kIndexSeconds);
    const std::optional<FileIdentity> folderIdentity = FileIdentity::read(folder);
    if (!folderIdentity) return {};
    QList<DiskEntry> entries = largeFileEntries(output.text.split(u'\n', Qt::SkipEmptyParts), *folderIdentity);
    // Without Spotlight, the desktop's own search index where there is one.
    if (entries.isEmpty()) entries = largeFileEntries(trackerPaths(folder), *folderIdentity);
    entries = sort(std::move(entries));
    if (entries.size() > kLargeFileLimit) entries.resize(kLargeFileLimit);
    return entries;
}

}  // namespace Storage
