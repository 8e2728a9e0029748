/*
 * Keeps one process-wide path prefix, copied in and out under a mutex, so paths already built keep
 * the old one.
 */
#include "platform/system_root.h"

#include <QMutex>
#include <QMutexLocker>

namespace platform {

namespace {
QMutex rootLock;
QString& rootStorage() {
    static QString root;
    return root;
}
}  // namespace

QString systemRoot() {
    QMutexLocker locker(&rootLock);
    return rootStorage();
}

QString systemPath(const QString& absolutePath) {
    return systemRoot() + absolutePath;
}

namespace testing {
void setSystemRoot(const QString& root) {
    QMutexLocker locker(&rootLock);
    // "/tmp/x/" becomes "/tmp/x" and "/" becomes empty, since absolutePath brings its own slash.
    QString trimmed = root;
    while (trimmed.endsWith(u'/')) trimmed.chop(1);
    rootStorage() = trimmed;
}
}  // namespace testing

}  // namespace platform
