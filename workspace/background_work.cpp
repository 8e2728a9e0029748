/*
 * Creates the shared job pool and the result receiver on first use.
 */
#include "workspace/background_work.h"

#include <QCoreApplication>

namespace BackgroundWork {

QThreadPool& pool() {
    static QThreadPool* const pool = new QThreadPool;
    return *pool;
}

QObject* inbox() {
    static QObject* const inbox = [] {
        auto* object = new QObject;
        // Queued calls run in their receiver's thread, whichever thread asked first.
        if (QCoreApplication* application = QCoreApplication::instance()) object->moveToThread(application->thread());
        return object;
    }();
    return inbox;
}

}  // namespace BackgroundWork
