/*
 * Reads the direct children of a folder and supplies the time and link checks that the cache and
 * trash code use. The listing takes each item from a directory walk and stops the walk from
 * descending into it. Both time functions count seconds from the Unix epoch, so their results can
 * be compared or subtracted directly.
 */
#include "services/storage_listing.h"
#include "platform/file_name.h"

#include "platform/directory_walk.h"

#include <QDateTime>
#include <QFile>

namespace Storage {

FolderChildren listChildren(const QString& folder, bool includeHidden) {
    FolderChildren listing;
    // The walk never descends here, so every error it reports belongs to
    // the folder itself: a listing that breaks off is a failed listing.
    platform::DirectoryWalk walk(platform::fileNameBytes(folder).toStdString(), [&](const std::string&, int error) {
        if (listing.error == 0) listing.error = error;
    });
    platform::WalkItem item;
    while (walk.next(item)) {
        walk.skipDescendants();
        if (!includeHidden && item.name.front() == '.') continue;
        ListedChild child;
        child.path = platform::fileNameText(QByteArray(item.path.data(), static_cast<qsizetype>(item.path.size())));
        child.name = platform::fileNameText(QByteArray(item.name.data(), static_cast<qsizetype>(item.name.size())));
        child.st = item.st;
        child.statError = item.statError;
        listing.children.append(child);
    }
    // Children read before the error are dropped, so no caller takes part of a folder for the
    // whole.
    if (listing.error != 0) listing.children.clear();
    return listing;
}

double modificationTime(const struct stat& st) {
    return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
}

double wallClockNow() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

bool passesThroughLink(const QString& path) {
    const std::optional<QString> resolved = platform::resolvedFileName(path);
    // This compares text, so any spelling that differs from the resolved form counts as linked;
    // check() therefore passes a cleaned path.
    return !resolved || *resolved != path;
}

}  // namespace Storage
