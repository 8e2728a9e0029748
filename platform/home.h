#pragma once

#include <QString>

namespace platform {

// The current user's home folder, canonical (symbolic links resolved), read
// afresh at every call so that tests can point HOME at a fixture tree.
// Falls back to the password database when HOME is unset or unusable.
QString homePath();

}  // namespace platform
