#include "services/storage_listing.h"

#include "platform/directory_walk.h"

#include <QFile>

namespace Storage {

FolderChildren listChildren(const QString& folder, bool includeHidden) {
    FolderChildren listing;
    // The walk never descends here, so every error it reports belongs to
    // the folder itself: a listing that breaks off is a failed listing.
    platform::DirectoryWalk walk(QFile::encodeName(folder).toStdString(), [&](const std::string&, int error) {
        if (listing.error == 0) listing.error = error;
    });
    platform::WalkItem item;
    while (walk.next(item)) {
        walk.skipDescendants();
        if (!includeHidden && item.name.front() == '.') continue;
        ListedChild child;
        child.path = QFile::decodeName(QByteArray(item.path.data(), static_cast<qsizetype>(item.path.size())));
        child.name = QFile::decodeName(QByteArray(item.name.data(), static_cast<qsizetype>(item.name.size())));
        child.st = item.st;
        child.statError = item.statError;
        listing.children.append(child);
    }
    if (listing.error != 0) listing.children.clear();
    return listing;
}

}  // namespace Storage
