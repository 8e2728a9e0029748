/*
 * The file, tool, clock and process readings behind the maintenance tasks, thin layers over POSIX
 * calls and the platform helpers. Size and date share linkStatus(), which looks at the item
 * itself, while itemExists() follows links. Tool lookup can be replaced by an override that
 * presenceLock guards.
 */
#include "maintenance/task_environment.h"
#include "platform/file_name.h"

#include "maintenance/optimize_task.h"

#include "platform/app_bundle.h"
#include "platform/application_bundles.h"
#include "platform/process.h"
#include "platform/trash.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <sys/stat.h>
#include <unistd.h>

namespace OptimizeTasks {

namespace {

QMutex presenceLock;
std::function<bool(const QString&)>& presenceOverride() {
    static std::function<bool(const QString&)> present;
    return present;
}

std::optional<struct stat> linkStatus(const QString& path) {
    struct stat st {};
    // With lstat, a link gives its own size and date, and a link to nothing still has both.
    if (::lstat(platform::fileNameBytes(path).constData(), &st) != 0) return std::nullopt;
    return st;
}

}  // namespace

QString homeItem(const QString& relative) { return Optimize::home() + u'/' + relative; }

bool itemExists(const QString& path) {
    struct stat st {};
    return ::stat(platform::fileNameBytes(path).constData(), &st) == 0;
}

std::optional<std::int64_t> itemSize(const QString& path) {
    const auto st = linkStatus(path);
    if (!st) return std::nullopt;
    return static_cast<std::int64_t>(st->st_size);
}

std::optional<QDateTime> itemModified(const QString& path) {
    const auto st = linkStatus(path);
    if (!st) return std::nullopt;
    // Nanoseconds are cut to whole milliseconds, not rounded: 1 s and 999999999 ns become 1999.
    const qint64 milliseconds = static_cast<qint64>(st->st_mtim.tv_sec) * 1000 + st->st_mtim.tv_nsec / 1000000;
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

bool moveToTrash(const QString& path) { return platform::moveToTrash(path).moved; }

bool toolAvailable(const QString& path) {
    std::function<bool(const QString&)> present;
    {
        QMutexLocker locker(&presenceLock);
        // Copied under the lock and called after its release: QMutex is not recursive, so an
        // override that itself called setToolPresence() or toolAvailable() would otherwise
        // deadlock.
        present = presenceOverride();
    }
    if (present) return present(path);
    const std::optional<QString> resolved = platform::resolveToolPath(path);
    if (!resolved) return false;
    const QByteArray native = platform::fileNameBytes(*resolved);
    struct stat st {};
    // The regular-file test is needed because a folder with search permission also passes X_OK.
    return ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(native.constData(), X_OK) == 0;
}

QSet<QString> runningBundleIdentifiers() {
    QSet<QString> identifiers;
    for (const QString& bundle : platform::runningApplicationBundles()) {
        const auto opened = platform::AppBundle::open(bundle);
        // A bundle that does not open or has no identifier is left out, so callers see its
        // application as not running.
        if (!opened) continue;
        if (auto identifier = opened->identifier()) identifiers.insert(*identifier);
    }
    return identifiers;
}

QDateTime now() { return QDateTime::currentDateTimeUtc(); }

namespace testing {
void setToolPresence(std::function<bool(const QString& path)> present) {
    QMutexLocker locker(&presenceLock);
    presenceOverride() = std::move(present);
}
}  // namespace testing

}  // namespace OptimizeTasks
