#pragma once

#include <QString>

#include <optional>

namespace platform {

// The folders where this platform keeps each kind of per-user data: the
// Linux counterparts of ~/Library/Caches, ~/Library/Preferences,
// ~/Library/Application Support and the user's Downloads, Desktop,
// Documents, Movies, Music and Pictures.
enum class StandardFolder { cache, config, data, downloads, desktop, documents, videos, music, pictures };

// The folder of `kind` for the current home, read afresh at each call:
// $XDG_CACHE_HOME, $XDG_CONFIG_HOME and $XDG_DATA_HOME when they hold an
// absolute path (else ~/.cache, ~/.config, ~/.local/share); the user folders
// from user-dirs.dirs in the config folder ("$HOME/..." or an absolute
// path), else ~/Downloads, ~/Desktop, ~/Documents, ~/Videos, ~/Music and
// ~/Pictures. A user folder set to the home itself is taken as unset. Never
// ends in "/"; the folder need not exist.
QString standardFolder(StandardFolder kind);

// The same folder when it lies inside the current home, else none: what is
// removed or moved on the user's behalf is never looked for outside it.
// Judged and given with its links resolved, whatever spelling of the home or
// the folder the environment uses; a folder not made yet is taken as
// written.
std::optional<QString> standardFolderInHome(StandardFolder kind);

}  // namespace platform
