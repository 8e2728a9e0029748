/*
 * Finds the application bundles whose programs are running. It goes through the numeric folders of
 * a process table, resolves the "exe" link of those owned by this user, and climbs from the
 * executable to an enclosing ".app" folder. The bundle of the calling process is found the same
 * way, but from the real /proc. The table's root can be replaced; that setting is shared state
 * guarded by procRootLock.
 */
#include "platform/application_bundles.h"
#include "platform/file_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace platform {

namespace {

QMutex procRootLock;
// Returns a reference to the shared string, so a caller must hold procRootLock for as long as it
// uses it.
QString& procRootOverride() {
    static QString root;
    return root;
}

QString readLink(const QByteArray& path) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.constData(), target, sizeof target);
    // readlink cuts a long target without an error, so a completely filled buffer counts as a
    // failure. It adds no terminator either, hence the explicit length below.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return {};
    return platform::fileNameText(QByteArray(target, static_cast<qsizetype>(length)));
}

// The kernel marks the executable of a process whose file was replaced or
// removed since it started.
QString withoutDeletedMark(QString path) {
    static const QString mark = QStringLiteral(" (deleted)");
    if (path.endsWith(mark)) path.chop(mark.size());
    return path;
}

}  // namespace

std::optional<QString> enclosingAppBundle(const QString& executablePath) {
    if (!executablePath.startsWith(u'/')) return std::nullopt;
    QString folder = QFileInfo(QDir::cleanPath(executablePath)).path();
    // Climbing starts at the executable's parent and stops at "/". The innermost match wins:
    // "/opt/A.app/lib/B.app/run" gives "/opt/A.app/lib/B.app".
    while (folder.size() > 1) {
        if (folder.endsWith(QStringLiteral(".app"))) return folder;
        folder = QFileInfo(folder).path();
    }
    return std::nullopt;
}

QStringList runningApplicationBundles(const QString& procRoot) {
    QStringList bundles;
    const QByteArray root = platform::fileNameBytes(procRoot);
    DIR* table = ::opendir(root.constData());
    if (!table) return bundles;
    const uid_t user = ::getuid();
    while (const dirent* entry = ::readdir(table)) {
        if (!isProcessId(entry->d_name)) continue;
        const QByteArray process = root + '/' + entry->d_name;
        struct stat st {};
        // Only this user's processes are applications the user runs.
        if (::stat(process.constData(), &st) != 0 || st.st_uid != user) continue;
        // An unreadable link gives an empty string, which enclosingAppBundle turns down because it
        // does not start with "/".
        const QString executable = withoutDeletedMark(readLink(process + "/exe"));
        if (const auto bundle = enclosingAppBundle(executable); bundle && !bundles.contains(*bundle))
            bundles.append(*bundle);
    }
    ::closedir(table);
    return bundles;
}

bool isProcessId(const char* name) {
    if (!*name) return false;
    for (const char* c = name; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
    }
    return true;
}

QString processTableRoot() {
    QMutexLocker locker(&procRootLock);
    const QString root = procRootOverride();
    return root.isEmpty() ? QStringLiteral("/proc") : root;
}

QStringList runningApplicationBundles() { return runningApplicationBundles(processTableRoot()); }

QString ownBundlePath() {
    const QString executable = withoutDeletedMark(readLink("/proc/self/exe"));
    if (const auto bundle = enclosingAppBundle(executable)) return *bundle;
    // Outside a bundle, the folder holding the executable is the answer.
    return QFileInfo(executable).path();
}

namespace testing {
void setProcessTableRoot(const QString& root) {
    QMutexLocker locker(&procRootLock);
    procRootOverride() = root;
}
}  // namespace testing

}  // namespace platform
