#pragma once

#include "platform/thread_checker.h"

#include <QRunnable>
#include <QThreadPool>

#include <utility>

namespace platform {

namespace pooled_job_detail {

// The job as the pool keeps it, made here rather than by Qt: the thread
// checker is shown the hand-over on the runnable's own address, released on
// the starting thread once the runnable is whole and acquired first thing on
// the pool's thread. A job that waits in the queue is taken from it under the
// pool's lock, which TSan cannot see; without this, everything the job
// captured (and the runnable itself) would look raced. The pool deletes the
// runnable on its own thread after the run, after the acquire.
template <typename Job>
class Pooled final : public QRunnable {
public:
    explicit Pooled(Job job) : job_(std::move(job)) {}

    void run() override {
#ifdef VELMORET_THREAD_SANITIZER
        __tsan_acquire(this);
#endif
        job_();
    }

private:
    Job job_;
};

}  // namespace pooled_job_detail

// Runs `job` on one of `pool`'s threads, at once or when one is free.
// Every job handed from one of our threads to a pool goes through here, so
// that the hand-over is one the thread checker can see.
template <typename Job>
void startPooled(QThreadPool& pool, Job job) {
    auto* const runnable = new pooled_job_detail::Pooled<Job>(std::move(job));
#ifdef VELMORET_THREAD_SANITIZER
    __tsan_release(runnable);
#endif
    pool.start(runnable);
}

}  // namespace platform
