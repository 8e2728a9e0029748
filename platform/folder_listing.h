#pragma once

#include <QString>

#include <sys/stat.h>

#include <vector>

namespace platform {

// One direct child of a listed folder.
struct FolderChild {
    QString name;
    QString path;
    struct stat st {};  // read without following links; valid when statError is 0
    int statError = 0;

    // The part of the name after its last ".", or empty: "Notes.app" gives
    // "app", "Utilities", ".hidden" and "name." give "".
    QString extension() const;
};

// The direct children of a folder, in the order the file system lists
// them, hidden names included, links not followed. Empty when the folder
// cannot be listed. It goes through the directory walk, so the walk's
// test faults reach it too.
std::vector<FolderChild> listFolder(const QString& path);

}  // namespace platform
