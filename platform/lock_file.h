#pragma once

#include "platform/file_store.h"
#include "platform/small_file.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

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

// Removes what stands at `path`, never following a link, while it is still
// the very item `judged` (its lstat stamp) right before the unlink.
UnheldRemoval removeIfStill(const QString& path, const FileStamp& judged);

// Whether no process of this machine has the id `pid`.
bool processEnded(std::int64_t pid);

// How many seconds ago the stamp's item was last written, as the wall clock
// goes (negative when in the future).
std::int64_t secondsSinceWritten(const FileStamp& stamp);

}  // namespace platform
