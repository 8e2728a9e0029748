#pragma once

#include <QSet>
#include <QString>

namespace platform {

// The files that running processes hold open, as the paths the kernel
// gives for them, for every process this user may look into (all of them
// for root, this user's own otherwise), read from `processTableRoot()`.
QSet<QString> heldOpenFiles();

}  // namespace platform
