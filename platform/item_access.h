#pragma once

#include "platform/file_identity.h"

#include <QString>

#include <optional>

namespace platform {

// Why a removal or a move to the Trash left an item alone before touching
// it, beside plain failures of the file system.
enum class ItemRefusal {
    none,
    changed,     // not the item that was expected: another identity, or gone
    linked,      // a folder on the way to it is a symbolic link
    mountPoint,  // it is the root of a mounted file system
};

// The outcome of removing or moving one item. `done` false with a refusal
// or, for refusal none, a failure of the file system; `reason` is the
// platform's text for the user in both cases.
struct ItemOutcome {
    bool done = false;
    ItemRefusal refusal = ItemRefusal::none;
    QString reason;
    QString location;  // for a move to the Trash: where the item now lies
};

}  // namespace platform
