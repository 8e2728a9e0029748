/*
 * Renames without overwriting by asking the kernel for it in one step, with a check and a plain
 * rename as the fallback.
 */
#include "platform/item_renaming.h"

#include "platform/file_name.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

namespace platform {

int renameWithoutReplacing(int fromDir, const char* from, int toDir, const char* to) {
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) return 0;
    // Other errors, EEXIST among them, are final answers; these two mean the flag or the call is
    // not supported.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without RENAME_NOREPLACE: look first, then rename.
    struct stat st {};
    if (::fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    return ::renameat(fromDir, from, toDir, to) == 0 ? 0 : errno;
}

int renameWithoutReplacing(const QString& from, const QString& to) {
    return renameWithoutReplacing(AT_FDCWD, fileNameBytes(from).constData(), AT_FDCWD, fileNameBytes(to).constData());
}

}  // namespace platform
