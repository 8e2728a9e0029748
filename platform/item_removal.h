#pragma once

#include "platform/file_identity.h"
#include "platform/item_access.h"

#include <QString>

#include <optional>

namespace platform {

// Deletes a file, or a folder with everything inside it, for good. The item
// is reached one folder at a time from "/" without following a link, and
// removed relative to the descriptor of its parent, so a folder on the way
// swapped for a link stops the removal instead of leading it elsewhere. A
// link given as the item is removed as a link; links inside the tree are
// removed as links and what they point to stays untouched. With `expected`,
// the item found must have that identity (birth time included), else it is
// refused as changed. An item that is the root of a mount is refused; a
// mount met inside is never entered and is kept with the folders that hold
// it, which makes the removal fail naming it. Stops at the first entry that
// cannot be removed; what went before stays removed.
ItemOutcome removeItem(const QString& path, const std::optional<FileIdentity>& expected);

// removeItem without an expected identity: none when everything is gone,
// else the reason.
std::optional<QString> removeTree(const QString& path);

// removeItem, and for an item that lay directly in the "files" folder of a
// trash, the information file that trash keeps about it, so no entry of the
// Trash is left describing an item that is gone.
ItemOutcome deleteItem(const QString& path, const std::optional<FileIdentity>& expected = std::nullopt);

}  // namespace platform
