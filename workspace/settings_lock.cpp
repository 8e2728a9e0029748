#include "workspace/settings_lock.h"

#include "platform/file_store.h"
#include "platform/lock_file.h"
#include "services/display_path.h"
#include "workspace/settings_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QList>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

namespace {

// A lock holds its holder's process id, the program's name and the
// machine's name, a line each, and little more; anything larger is no
// lock of a window, and is never read whole.
constexpr qsizetype kLockBytes = 4096;

// How often a lock that is held is looked at again.
constexpr std::chrono::milliseconds kLookEvery{100};

// A lock older than this, whatever it holds, has outlived any write, as
// QLockFile judges it; the flock its holder keeps on it is what keeps a
// live holder's lock from being broken all the same.
constexpr std::int64_t kStaleSeconds = 30;

// A lock that cannot be read cannot show a live holder: it is removed only
// once it is older than the longest write of the largest settings file could
// ever last, far past the stale time. A link is no window's lock at all (a
// window makes a regular file), so it goes once older than the stale time.
constexpr std::int64_t kUnjudgedSeconds = 10 * 60;

// The process id of a lock in the lock's form that its holder left on this
// machine (or on one that wrote no name); none for any other lock.
std::optional<qint64> holderOnThisMachine(const QByteArray& lock, bool& inForm) {
    inForm = false;
    const QList<QByteArray> lines = lock.split('\n');
    if (lines.size() < 2) return std::nullopt;
    bool isNumber = false;
    const qint64 pid = lines[0].toLongLong(&isNumber);
    if (!isNumber || pid <= 0) return std::nullopt;
    inForm = true;
    const QByteArray host = lines.value(2);
    if (!host.isEmpty() && host != QSysInfo::machineHostName().toUtf8()) return std::nullopt;
    return pid;
}

}  // namespace

SettingsLock::SettingsLock(const QString& file) : path_(file + QStringLiteral(".lock")) {}

SettingsLock::~SettingsLock() {
    if (fd_ >= 0) platform::releaseLock(path_, fd_);
}

bool SettingsLock::take(int milliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    failure_ = Failure::none;
    error_ = 0;
    for (;;) {
        switch (lookOnce()) {
        case Step::taken:
            failure_ = Failure::none;
            return true;
        case Step::refused:
            return false;
        case Step::again:
            // Removed, or changed between two looks: looked at again at once,
            // within the wait all the same.
            if (std::chrono::steady_clock::now() >= deadline) {
                if (failure_ == Failure::none) failure_ = Failure::busy;
                return false;
            }
            break;
        case Step::wait: {
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) return false;
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kLookEvery, deadline - now));
            break;
        }
        }
    }
}

SettingsLock::Step SettingsLock::refuse(Failure failure, int error) {
    failure_ = failure;
    error_ = error;
    return Step::refused;
}

SettingsLock::Step SettingsLock::lookOnce() {
    const platform::LockLook look = platform::lookAtLock(path_, kLockBytes);
    ofAnotherAccount_ = look.ofAnotherAccount;
    const std::int64_t age = std::llabs(platform::secondsSinceWritten(look.stamp));
    switch (look.kind) {
    case platform::LockLook::Kind::missing: {
        const QByteArray content = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                                   QCoreApplication::applicationName().toUtf8() + '\n' +
                                   QSysInfo::machineHostName().toUtf8() + '\n';
        fd_ = platform::makeLock(path_, content);
        if (fd_ >= 0) return Step::taken;
        // Another window made it first: its lock is judged next.
        if (errno == EEXIST) return Step::again;
        return refuse(Failure::notMade, errno);
    }
    case platform::LockLook::Kind::unknown:
        return refuse(Failure::notMade, look.error);
    case platform::LockLook::Kind::notRegular:
        // A pipe would hold the window at the open, a device would never end.
        return refuse(Failure::notRegular);
    case platform::LockLook::Kind::link:
        // No window makes a link there; one is never followed, so that no
        // file of the user's it leads to is ever read, judged or removed.
        if (age <= kStaleSeconds) return refuse(Failure::notRegular);
        break;
    case platform::LockLook::Kind::unreadable:
        if (age <= kUnjudgedSeconds) return refuse(Failure::unreadable, look.error);
        break;
    case platform::LockLook::Kind::file: {
        bool inForm = false;
        const std::optional<qint64> pid =
            look.tooLarge ? std::nullopt : holderOnThisMachine(look.start, inForm);
        const bool holderGone = pid && platform::processEnded(*pid);
        if (!holderGone && age <= kStaleSeconds) {
            failure_ = inForm ? Failure::busy : Failure::unjudged;
            return Step::wait;
        }
        // Removed only while nobody holds it and it is still the lock judged
        // here, whoever owns it: another account's lock left by a run under
        // sudo is removed when the folder allows.
        const platform::UnheldRemoval removal = platform::removeUnheldFile(path_, look.stamp);
        switch (removal.outcome) {
        case platform::UnheldRemoval::Outcome::removed:
        case platform::UnheldRemoval::Outcome::gone:
            return Step::again;
        case platform::UnheldRemoval::Outcome::held:
            failure_ = Failure::busy;
            return Step::wait;
        case platform::UnheldRemoval::Outcome::refused:
            return refuse(Failure::staleKept, removal.error);
        }
        return Step::again;
    }
    }
    // A link or an unreadable lock old enough to be gone: removed under the
    // guard while it is still the item judged, so that no lock another
    // window has made since is removed with it.
    const platform::GuardedRemoval removal = platform::removeUnderGuard(path_, look.stamp);
    switch (removal.outcome) {
    case platform::GuardedRemoval::Outcome::removed:
    case platform::GuardedRemoval::Outcome::gone:
        break;
    case platform::GuardedRemoval::Outcome::guardHeld:
        failure_ = Failure::guardHeld;
        return Step::wait;
    case platform::GuardedRemoval::Outcome::guardRefused:
        return refuse(Failure::guardRefused, removal.error);
    case platform::GuardedRemoval::Outcome::refused:
        return refuse(Failure::staleKept, removal.error);
    }
    return Step::again;
}

QString SettingsLock::failureText() const {
    // A relative link leaves "folder/../" in the path; the user reads it plain.
    const QString lock = DisplayPath::of(QDir::cleanPath(path_));
    const QString guard = DisplayPath::of(QDir::cleanPath(platform::lockGuardPath(path_)));
    const QString why = SettingsFile::refusalText({platform::FileRefusal::Reason::unreadable, error_});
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
        return QStringLiteral("its lock file %1 could not be made: %2").arg(lock, why);
    case Failure::unreadable:
        if (ofAnotherAccount_)
            return QStringLiteral("its lock file %1 belongs to another account and cannot be read; remove it to "
                                  "save settings again")
                .arg(lock);
        return QStringLiteral("its lock file %1 cannot be read: %2; remove it to save settings again").arg(lock, why);
    case Failure::unjudged:
        return QStringLiteral("its lock file %1 holds no lock of a window and is too recent to be removed").arg(lock);
    case Failure::guardHeld:
        return QStringLiteral("another window held the guard %1 of its lock file longer than a change waits")
            .arg(guard);
    case Failure::guardRefused:
        if (error_ == 0) return QStringLiteral("the guard %1 of its lock file is not a regular file").arg(guard);
        return QStringLiteral("the guard %1 of its lock file could not be made: %2").arg(guard, why);
    }
    return QString();
}
