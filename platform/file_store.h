#pragma once

#include "platform/small_file.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <cstdint>
#include <optional>

// The program's own files (the operations log, the size cache, settings
// folders), written by path through the file-name codec, so that a home
// whose name is not UTF-8 is the folder they land in.
namespace platform {

// Writes all of `bytes` to the descriptor, going on after a short write or
// an interruption. True when every byte was written.
bool writeAll(int fd, const QByteArray& bytes);

// Makes the folder `path` with every missing parent, each new one with
// `mode` (less the umask). True when a folder is there now (links
// followed); otherwise errno tells why (ENOTDIR for another kind of item).
bool makeFolders(const QString& path, mode_t mode = 0777);

// Appends `bytes` to the file at `path`, made when missing. The file is
// opened for appending, so that two writers never overwrite each other.
// True when every byte was written.
bool appendToFile(const QString& path, const QByteArray& bytes);

// Replaces the file at `path` with one that holds `bytes`, in one step: a
// new file beside it (".NAME.velmoret-new-" and twelve random letters and
// digits) is written and synced, then renamed over it, and the folder
// synced, so that the new file is the one found after a power cut. Whatever
// stood in its place (a link, a pipe) is replaced, never written through.
// True when the new file is in place, even if the folder's sync then
// failed; on failure the old one is untouched.
bool replaceFile(const QString& path, const QByteArray& bytes);

// What a replacement did.
struct Replacement {
    // The new file's stamp once it stands at the name; none when it does
    // not, the old file untouched, with errno saying why.
    std::optional<FileStamp> stamp;
    // The errno of a sync of the folder after the rename that reported the
    // rename may not survive a power cut (EIO, ENOSPC, EDQUOT); 0 when the
    // folder was synced, or cannot be synced at all (no read permission, a
    // file system that cannot sync a folder), which keeps the rename as it
    // would have anyway. The new file stands at the name either way: the
    // writer's change is made, and only its lasting is in doubt.
    int folderSyncError = 0;
};

// Replaces the file at `path` with one that holds `bytes`, as replaceFile
// does, keeping the permissions of the file it replaces.
Replacement replaceFileKeepingMode(const QString& path, const QByteArray& bytes);

// Replaces the file that `path` names with one that holds `bytes`, as
// replaceFileKeepingMode does, but through links: a link to a file stays a
// link, and the file it leads to is replaced.
Replacement replaceFileThroughLinks(const QString& path, const QByteArray& bytes);

// Removes the new files that replacements of the file `path` (which is no
// link: its caller has followed them) left beside it when their writer was
// killed. Only for a caller that holds the file's lock, so that no
// replacement is under way. How many were removed.
int removeLeftNewFiles(const QString& path);

// What removeUnheldFile did.
struct UnheldRemoval {
    enum class Outcome {
        removed,
        // Another process holds a lock (flock) on it: left.
        held,
        // Not there, or no longer the file that was opened.
        gone,
        // Could not be opened or removed (`error` says why), or is not a
        // regular file.
        refused,
    };
    Outcome outcome = Outcome::removed;
    int error = 0;
};

// Removes the regular file `path` unless another process holds a lock on
// it, whoever owns it, when its folder allows: the file is opened for
// reading and locked (flock) first (opened again for writing where the
// file system locks only through such a descriptor, as NFS does; a file
// system that gives no lock at all is refused, never taken for a holder),
// and removed only while it is still the
// file `judged` (the one its caller looked at and found left behind) and
// the name still names it, so that two processes that both mean to remove
// it never remove a file made again in between, not even one whose maker
// has yet to lock it.
UnheldRemoval removeUnheldFile(const QString& path, const FileStamp& judged);

// The place the links starting at `path` lead to: `path` itself when it is
// no link, else the first name along them that is none (which need not
// exist). `path` itself for a loop or a chain too long.
QString fileBehindLinks(const QString& path);

// The place the links starting at `path` lead to, as fileBehindLinks; none
// for a loop or a chain too long (errno ELOOP).
std::optional<QString> endOfLinks(const QString& path);

// Makes `to` a hard link to the file `from`, never replacing anything at
// `to`. 0 when done, else the errno.
int hardLink(const QString& from, const QString& to);

// Copies the regular file `from` to a new file `to`, never replacing
// anything at `to`, synced before it is done. 0 when done, else the errno.
int copyToNewFile(const QString& from, const QString& to);

// Gives the regular file `path`, one of several names of one file (a hard
// link), a file of its own with the same bytes and permissions: a copy
// written beside it, synced and renamed over it, so that a later change
// made through another name leaves it as it is. 0 when done, else the
// errno, with `path` as it was.
int copyInPlace(const QString& path);

// Whether the regular files `a` and `b` hold the same bytes, read a piece
// at a time (never a whole file at once). False when either cannot be
// read.
bool sameBytes(const QString& a, const QString& b);

// The stamp of the file at `path` (links followed); none when nothing can
// be found there.
std::optional<FileStamp> fileStamp(const QString& path);

// When the file at `path` (links followed) last changed in any way its stamp
// may not show: a write whose time was put back, a new mode or owner. None
// when nothing can be found there.
std::optional<std::int64_t> fileChangedNanoseconds(const QString& path);

// The size of the file at `path` (links followed); none when it cannot be read.
std::optional<std::int64_t> fileSize(const QString& path);

// Whether `path` is a folder (links followed).
bool isFolder(const QString& path);

// Renames `from` to `to`, replacing a file there. True when done.
bool renameFile(const QString& from, const QString& to);

// Removes the file (or link) at `path`. True when it is gone, or was.
bool removeFile(const QString& path);

namespace FileStoreTesting {

// Makes every sync of a folder after a replacement give `error` (0: the
// folder is synced as usual), for tests of what a failed sync does.
void setFolderSyncError(int error);

// Makes every exclusive flock taken through a descriptor open for reading
// only fail with `error` (0: taken as usual), as NFS refuses one (EBADF).
void setReadOnlyLockError(int error);

}  // namespace FileStoreTesting

}  // namespace platform
