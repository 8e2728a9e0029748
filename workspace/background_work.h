#pragma once

#include "platform/pooled_job.h"
#include "platform/queued_call.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <memory>
#include <type_traits>
#include <utility>

// Where the window's background jobs run and how their results come back.
namespace BackgroundWork {

// The pool the jobs run on, of the process's own, never the global one
// (Qt waits for that one at exit). It is never destroyed: quitting does not
// wait for a job that is still running, such as a package upgrade without a
// time-out; its result then finds no window and is dropped.
QThreadPool& pool();

// A GUI-thread object that lives as long as the process; results are posted
// to it, so that posting never races with a window being destroyed.
QObject* inbox();

// Runs `work` on the pool and then, on the GUI thread, `deliver` with its
// result, unless `guard` is gone by then. Called on the GUI thread.
template <typename Work, typename Deliver>
void run(QPointer<QObject> guard, Work work, Deliver deliver) {
    using Result = std::decay_t<std::invoke_result_t<Work&>>;
    QObject* receiver = inbox();
    auto job = std::make_shared<Work>(std::move(work));
    auto delivery = std::make_shared<Deliver>(std::move(deliver));
    // The guard and the delivery move into the posted call: nothing of them is
    // left for the worker to drop after the hand-over, when the GUI thread may
    // already be destroying the guarded object or the delivery's captures.
    platform::startPooled(pool(), [receiver, guard = std::move(guard), job, delivery = std::move(delivery)]() mutable {
        auto result = std::make_shared<Result>((*job)());
        platform::postQueued(receiver, [guard = std::move(guard), result, delivery = std::move(delivery)] {
            if (guard) (*delivery)(std::move(*result));
        });
    });
}

}  // namespace BackgroundWork
