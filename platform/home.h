#pragma once

#include <QString>

namespace platform {

// The current user's home folder, canonical (symbolic links resolved), read
// afresh at every call so that tests can point HOME at a fixture tree.
// Falls back to the password database when HOME is unset or unusable.
QString homePath();

// The home folder as the environment names it (HOME, else the password
// database), cleaned of doubled and trailing slashes but with its links
// left in place: the spelling a shell expands $HOME to. Read afresh at
// every call.
QString givenHomePath();

// The current user's login name, from the password database; $USER, then
// $LOGNAME, when the database has no entry; empty when nothing tells.
QString loginName();

}  // namespace platform
