#pragma once

#include "platform/file_identity.h"
#include "platform/item_access.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <sys/types.h>

#include <optional>

namespace platform {

// What became of one move to the user's Trash.
struct TrashMove {
    bool moved = false;
    QString location;  // where the item now lies in the Trash, when moved
    QString error;     // the platform's reason, when not moved
    ItemRefusal refusal = ItemRefusal::none;  // why it was left alone before anything was tried
};

// Moves a file or folder to the user's Trash as the freedesktop trash rules
// ask: the home trash ($XDG_DATA_HOME/Trash) for an item on the home trash's
// file system, else the trash at the top of the item's own file system
// (TOPDIR/.Trash/UID, or TOPDIR/.Trash-UID); never copied across file
// systems. The information file is made first (a new name, within NAME_MAX,
// found in a bounded number of tries), written and synced; then the item is
// renamed into the trash from the descriptor of its parent, reached one
// folder at a time without following links. With `expected`, the item must
// still have that identity. A mount point is refused. A failed move leaves
// the item where it was, without an information file, and is never followed
// by a permanent delete.
TrashMove moveToTrash(const QString& path, const std::optional<FileIdentity>& expected = std::nullopt);

// The text of an information file for an item that lay at `original`
// (absolute), deleted at `deleted` (local time): its Path= percent-encoded
// byte by byte, "/" kept.
QByteArray trashInfoText(const QString& original, const QDateTime& deleted);

// The original path an information file records (Path=, percent-decoded,
// its bytes decoded as file names are), relative ones joined to `topDir`.
// None when the file holds no usable Path= line.
std::optional<QString> trashInfoOriginalPath(const QByteArray& text, const QString& topDir = QString());

// Whether `location` (absolute) lies directly in the "files" folder of a
// trash the freedesktop rules allow: `dataHome`/Trash/files, or on another
// volume TOPDIR/.Trash/UID/files or TOPDIR/.Trash-UID/files.
bool isTrashFilesLocation(const QString& location, const QString& dataHome, uid_t uid);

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
