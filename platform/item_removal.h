#pragma once

#include <QString>

#include <optional>

namespace platform {

// Deletes a file, or a folder with everything inside it, for good. No
// symbolic link is ever followed: a link in the tree, the item itself
// included, is removed as a link and what it points to stays untouched. The
// folders inside are reached through the folder that holds them, so one
// swapped for a link while the removal runs stops it instead of leading it
// elsewhere. Stops at the first entry that cannot be removed; what went
// before stays removed. None when everything is gone, else the reason.
std::optional<QString> removeTree(const QString& path);

// removeTree, and for an item that lay directly in the "files" folder of a
// trash, the information file that trash keeps about it, so no entry of the
// Trash is left describing an item that is gone.
std::optional<QString> deleteItem(const QString& path);

}  // namespace platform
