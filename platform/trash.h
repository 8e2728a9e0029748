#pragma once

#include <QString>

#include <sys/types.h>

namespace platform {

// What became of one move to the user's Trash.
struct TrashMove {
    bool moved = false;
    QString location;  // where the item now lies in the Trash, when moved
    QString error;     // the platform's reason, when not moved
};

// Moves a file or folder to the user's Trash (the freedesktop home trash,
// or the trash at the top of the item's own volume). A failed move leaves
// the item where it was and is never followed by a permanent delete.
TrashMove moveToTrash(const QString& path);

// Whether `location` (absolute) lies directly in the "files" folder of a
// trash the freedesktop rules allow: `dataHome`/Trash/files, or on another
// volume TOPDIR/.Trash/UID/files or TOPDIR/.Trash-UID/files.
bool isTrashFilesLocation(const QString& location, const QString& dataHome, uid_t uid);

// After a move that landed outside every trash: puts the item back at
// `original` (never over an item that took its place) and drops the
// information file written beside it. The error text of the refused move.
QString undoStrayTrashMove(const QString& original, const QString& strayLocation);

}  // namespace platform
