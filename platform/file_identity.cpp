/*
 * Identities come either from statx, which can supply a birth time, or from an existing stat
 * result, which cannot. Both routes fill device, inode and kind in the same form, so their results
 * can be compared.
 */
#include "platform/file_identity.h"

#include "platform/file_name.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

std::optional<FileIdentity> fromStatx(int dirfd, const char* path, int flags) {
    struct statx st {};
    if (::statx(dirfd, path, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_INO | STATX_BTIME,
                &st) != 0)
        return std::nullopt;
    FileIdentity identity;
    // statx gives the device as two numbers; joining them yields the same form as st_dev in
    // fromStat().
    identity.device = static_cast<std::uint64_t>(makedev(st.stx_dev_major, st.stx_dev_minor));
    identity.inode = st.stx_ino;
    identity.kind = static_cast<std::uint16_t>(st.stx_mode & S_IFMT);
    // The mask tells which fields were filled in; without this test a missing birth time would
    // pass for a real one of zero.
    if (st.stx_mask & STATX_BTIME)
        identity.birth = FileIdentity::BirthTime{st.stx_btime.tv_sec, st.stx_btime.tv_nsec};
    return identity;
}

}  // namespace

FileIdentity FileIdentity::fromStat(const struct stat& st) {
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                        static_cast<std::uint16_t>(st.st_mode & S_IFMT), std::nullopt};
}

std::optional<FileIdentity> FileIdentity::read(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return fromStatx(AT_FDCWD, platform::fileNameBytes(path).constData(), 0);
}

std::optional<FileIdentity> FileIdentity::readAt(int dirfd, const char* name) {
    return fromStatx(dirfd, name, name[0] == '\0' ? AT_EMPTY_PATH : 0);
}
