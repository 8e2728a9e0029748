#include "clean/engine/clean_discovery.h"
#include "platform/file_name.h"

#include "clean/engine/clean_scanner.h"
#include "platform/directory_walk.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>


namespace CleanScanner {

namespace {

QString listDirectoryPhase() { return QStringLiteral("List directory"); }

// A home-relative path appended to the home folder. A trailing "/" only
// says the item is a folder; the path itself does not keep it.
QString inHome(const QString& relativePath) {
    QString path = home() + u'/' + relativePath;
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    return path;
}

QString withoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    return path;
}

// Whether `path` lies below one of the `seen` paths: the text test, done
// at each "/" of the path rather than for each seen path.
bool liesBelowSeen(const QString& path, const QSet<QString>& seen) {
    for (qsizetype slash = path.indexOf(u'/', 1); slash > 0; slash = path.indexOf(u'/', slash + 1)) {
        if (seen.contains(path.left(slash))) return true;
    }
    return false;
}

}  // namespace

bool Discovery::add(const QString& relativePath, const QString& title, CleanGroup group, CleanSafety safety,
                    const std::optional<QString>& bundle, const std::optional<QString>& type,
                    const CleanRule::Validation& validation) {
    return add(FileURL{inHome(relativePath)}, title, group, safety, bundle, type, validation);
}

bool Discovery::add(const FileURL& url, const QString& title, CleanGroup group, CleanSafety safety,
                    const std::optional<QString>& bundle, const std::optional<QString>& type,
                    const CleanRule::Validation& validation) {
    const QString path = QDir::cleanPath(url.path);
    if (!path.startsWith(u'/')) return false;
    // Removal acts on what is recorded here: only real folders and files,
    // never anything reached through a link.
    const auto identity = FileIdentity::read(path);
    if (!identity || (identity->kind != S_IFDIR && identity->kind != S_IFREG)) return false;
    if (platform::resolvedFileName(path) != path) return false;
    if (seen.contains(path) || liesBelowSeen(path, seen)) return false;
    seen.insert(path);
    rules.append(CleanRule{path, title, group, safety, bundle, type, validation});
    return true;
}

QStringList Discovery::children(const QString& relativePath) { return children(FileURL{inHome(relativePath)}); }

QStringList Discovery::children(const FileURL& url) {
    const QString path = withoutTrailingSlash(url.path);
    const auto identity = FileIdentity::read(path);
    if (!identity || identity->kind != S_IFDIR) return {};
    // Folders reached through a link are never listed.
    if (platform::resolvedFileName(path) != QDir::cleanPath(path)) return {};

    int listingError = 0;
    platform::DirectoryWalk walk(platform::fileNameBytes(path).toStdString(), [&](const std::string&, int error) {
        if (listingError == 0) listingError = error;
    });
    QStringList entries;
    platform::WalkItem item;
    while (walk.next(item)) {
        walk.skipDescendants();
        if (item.name.starts_with('.')) continue;
        entries.append(platform::fileNameText(QByteArray(item.path.data(), static_cast<qsizetype>(item.path.size()))));
    }
    if (listingError != 0) {
        issues.append(CleanScanIssue::access(path, listDirectoryPhase(), listingError));
        return {};
    }
    return entries;
}

}  // namespace CleanScanner
