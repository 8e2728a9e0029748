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

}  // namespace Storage
