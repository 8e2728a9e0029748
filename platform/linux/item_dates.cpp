#include "platform/item_dates.h"
#include "platform/file_name.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

// Linux file systems record no date-added; the birth time, where the file
// system keeps one (ext4, btrfs, xfs, tmpfs), is the creation date.
ItemDates readItemDates(const QString& path) {
    ItemDates dates;
    struct statx sx {};
    if (::statx(AT_FDCWD, platform::fileNameBytes(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) != 0)
        return dates;
    if (sx.stx_mask & STATX_BTIME) {
        const qint64 msecs = static_cast<qint64>(sx.stx_btime.tv_sec) * 1000 + sx.stx_btime.tv_nsec / 1000000;
        dates.created = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    }
    return dates;
}

// Linux keeps no record of when an application was last used: desktop
// shells track launches of their own launchers, never of an app folder.
std::optional<QDateTime> applicationLastUsed(const QString&) { return std::nullopt; }

}  // namespace platform
