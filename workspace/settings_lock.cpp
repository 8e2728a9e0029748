#include "workspace/settings_lock.h"

#include "clean/engine/clean_scanner.h"
#include "platform/file_name.h"
#include "platform/file_store.h"
#include "platform/small_file.h"

#include <QDateTime>
#include <QList>
#include <QSysInfo>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <variant>

namespace {

// QLockFile writes the holder's process id, the application's name and the
// machine's name, a line each, and little more.
constexpr qsizetype kLockBytes = 4096;

}  // namespace

SettingsLock::SettingsLock(const QString& file)
    : path_(file + QStringLiteral(".lock")), lock_(platform::qtFilePath(path_)) {}

bool SettingsLock::take(int milliseconds) {
    const QByteArray native = platform::fileNameBytes(path_);
    struct stat named {};
    struct stat followed {};
    if (::lstat(native.constData(), &named) == 0) {
        // A pipe would hold the window at the open, a device would never
        // end; a link that leads nowhere could not be made again.
        if (::stat(native.constData(), &followed) != 0 || !S_ISREG(followed.st_mode)) {
            failure_ = Failure::notRegular;
            return false;
        }
        const std::optional<platform::FileStamp> gone = S_ISREG(named.st_mode) ? leftByAHolderGone() : std::nullopt;
        if (gone) {
            // QLockFile opens such a lock for writing before it removes it,
            // which a lock of another account (one left by a run under sudo)
            // refuses; the folder may allow removing it all the same.
            const platform::UnheldRemoval removal = platform::removeUnheldFile(path_, *gone);
            if (removal.outcome == platform::UnheldRemoval::Outcome::refused) {
                failure_ = Failure::staleKept;
                return false;
            }
        }
    }
    if (lock_.tryLock(milliseconds)) {
        failure_ = Failure::none;
        return true;
    }
    failure_ = lock_.error() == QLockFile::LockFailedError ? Failure::busy : Failure::notMade;
    return false;
}

QString SettingsLock::failureText() const {
    const QString lock = CleanScanner::displayPath(path_);
    switch (failure_) {
    case Failure::none:
        break;
    case Failure::busy:
        return QStringLiteral("another window held its lock file %1 longer than a change waits").arg(lock);
    case Failure::notRegular:
        return QStringLiteral("its lock file %1 is not a regular file").arg(lock);
    case Failure::staleKept:
        return QStringLiteral("its lock file %1 was left by a program that has ended and could not be removed")
            .arg(lock);
    case Failure::notMade:
        return QStringLiteral("its lock file %1 could not be made").arg(lock);
    }
    return QString();
}

std::optional<platform::FileStamp> SettingsLock::leftByAHolderGone() const {
    const std::variant<platform::FileContent, platform::FileRefusal> read =
        platform::readRegularFile(path_, kLockBytes);
    const auto* content = std::get_if<platform::FileContent>(&read);
    if (!content) return std::nullopt;
    const QList<QByteArray> lines = content->bytes.split('\n');
    bool isNumber = false;
    const qint64 pid = lines.value(0).toLongLong(&isNumber);
    const QByteArray host = lines.value(2);
    if (isNumber && pid > 0 && (host.isEmpty() || host == QSysInfo::machineHostName().toUtf8()) &&
        ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return content->stamp;
    // Any lock older than QLockFile's limit is stale to it; the lock a live
    // holder keeps on the file is what keeps such a lock from being broken.
    const qint64 age = QDateTime::currentSecsSinceEpoch() - content->stamp.modifiedNanoseconds / 1000000000;
    const qint64 limit = std::chrono::duration_cast<std::chrono::seconds>(lock_.staleLockTimeAsDuration()).count();
    if (limit > 0 && std::llabs(age) > limit) return content->stamp;
    return std::nullopt;
}
