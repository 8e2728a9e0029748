#pragma once

#include "platform/file_store.h"
#include "platform/small_file.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

// Lock files by name, as one process makes and holds them and another
// judges them: nothing at a lock's name is ever followed through a link,
// opened unless it is a regular file, or read past its first few lines.
namespace platform {

// What stands at a lock's name, looked at once.
struct LockLook {
    enum class Kind {
        missing,
        // A link, never followed: `stamp` is the link's own.
        link,
        // A pipe, a device, a folder, a socket.
        notRegular,
        // A regular file that may not be opened for reading (`error`).
        unreadable,
        // A regular file: `start` holds its bytes when it has at most the
        // reader's limit (`tooLarge` otherwise).
        file,
        // The name could not be looked at (`error`): its folder missing or
        // closed to this user, or this process short of descriptors or
        // memory to open what stands there.
        unknown,
    };
    Kind kind = Kind::missing;
    FileStamp stamp;
    // Whether another account owns it.
    bool ofAnotherAccount = false;
    int error = 0;
    QByteArray start;
    bool tooLarge = false;
};

LockLook lookAtLock(const QString& path, qsizetype maxBytes);

// Makes the lock file `path`, which must not exist, and holds it (flock)
// with `content` in it, readable by every account so that any of them can
// tell whether its holder lives. The descriptor that holds it; -1 with
// errno saying why (EEXIST: another one was made first).
int makeLock(const QString& path, const QByteArray& content);

// Lets go of a lock made by makeLock: removed while the name still names
// it, then the descriptor closed.
void releaseLock(const QString& path, int fd);

// What removeUnderGuard did.
struct GuardedRemoval {
    enum class Outcome {
        removed,
        // Not there, or no longer the item judged: left.
        gone,
        // Another process holds the guard: nothing removed, to be tried
        // again.
        guardHeld,
        // The guard is not a regular file, or could not be made or locked
        // (`error`; 0 for another kind of item): nothing removed.
        guardRefused,
        // The item could not be removed (`error`).
        refused,
    };
    Outcome outcome = Outcome::removed;
    int error = 0;
};

// The guard of the lock `path`: "NAME.guard" beside it.
QString lockGuardPath(const QString& path);

// Removes what stands at `path`, never following a link, while it is still
// the very item `judged` (its lstat stamp), for an item no flock of its own
// can guard (a link, a file this process may not open). Two processes that
// judged one such item must not both remove what stands there: the second
// would remove the lock the first has made since. So every such removal is
// made holding a flock on the guard (lockGuardPath), taken without waiting,
// and the item is judged again under it. The guard is made when missing
// (readable by every account, as a lock is), never followed through a link
// or opened unless it is a regular file, and never removed; a process that
// dies lets go of it with its flock.
GuardedRemoval removeUnderGuard(const QString& path, const FileStamp& judged);

// Whether no process of this machine has the id `pid`.
bool processEnded(std::int64_t pid);

// How many seconds ago the stamp's item was last written, as the wall clock
// goes (negative when in the future).
std::int64_t secondsSinceWritten(const FileStamp& stamp);

namespace LockFileTesting {

// Calls `hook` in removeUnderGuard, under the guard, after the item was
// judged again and before it is removed, for tests of two processes that
// remove one item; empty: none.
void setBeforeGuardedRemoval(std::function<void()> hook);

}  // namespace LockFileTesting

}  // namespace platform
