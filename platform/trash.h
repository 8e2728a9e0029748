#pragma once

#include <QString>

#include <sys/types.h>

#include <optional>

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

// The user's home trash, the one the desktop shows and empties:
// $XDG_DATA_HOME/Trash, or ~/.local/share/Trash when that variable is unset
// or not absolute. The data folder is resolved as the home folder is, so
// the items in it are not mistaken for items reached through a link. Worked
// out anew at every call.
QString homeTrashPath();

// The home trash's "files" folder, which holds the trashed items themselves.
QString homeTrashFilesPath();

// The information file the home trash keeps for `item`, an entry lying
// directly in homeTrashFilesPath(): Trash/info/NAME.trashinfo. None for any
// other path. Deleting a trashed item for good removes this file too, or
// the desktop goes on listing an item that is gone.
std::optional<QString> homeTrashInfoPath(const QString& item);

}  // namespace platform
