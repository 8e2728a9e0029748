#pragma once

#include <QList>
#include <QString>

#include <sys/stat.h>

namespace Storage {

// One child of a listed folder, with its attributes read without following
// links.
struct ListedChild {
    QString path;
    QString name;
    struct stat st {};
    int statError = 0;  // errno of reading the attributes, 0 when `st` is valid
};

struct FolderChildren {
    QList<ListedChild> children;
    int error = 0;  // errno when the folder could not be listed; no children then
};

// The direct children of a folder, in the order the file system lists them.
// A folder given through a symbolic link is listed as its target.
FolderChildren listChildren(const QString& folder, bool includeHidden);

// The time of an item's last content change, in seconds since 1970 UTC.
double modificationTime(const struct stat& st);

// The wall clock in seconds since 1970 UTC, to compare with file dates.
double wallClockNow();

// Whether a path reaches its item through a symbolic link anywhere along
// it (its resolved form differs), or cannot be resolved at all.
bool passesThroughLink(const QString& path);

}  // namespace Storage
