/*
 * Lists one folder level by driving a directory walk that is told at each item not to go deeper,
 * and cuts extensions off the names found.
 */
#include "platform/folder_listing.h"
#include "platform/file_name.h"

#include "platform/directory_walk.h"

#include <QFile>

namespace platform {

QString FolderChild::extension() const {
    const qsizetype dot = name.lastIndexOf(u'.');
    // No dot gives -1 and a leading dot gives 0, so both end here; "a.tar.gz" has its last dot at
    // 5 and yields "gz".
    if (dot <= 0) return {};
    return name.mid(dot + 1);
}

std::vector<FolderChild> listFolder(const QString& path) {
    std::vector<FolderChild> children;
    DirectoryWalk walk(platform::fileNameBytes(path).toStdString(), {});
    WalkItem item;
    while (walk.next(item)) {
        walk.skipDescendants();
        FolderChild child;
        child.name = platform::fileNameText(QByteArray(item.name.data(), static_cast<qsizetype>(item.name.size())));
        child.path = platform::fileNameText(QByteArray(item.path.data(), static_cast<qsizetype>(item.path.size())));
        child.st = item.st;
        child.statError = item.statError;
        children.push_back(std::move(child));
    }
    return children;
}

}  // namespace platform
