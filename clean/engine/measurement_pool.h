#pragma once

// Measurement: up to eight workers measure the ordered rules one at a time
// each, in order; the pool hands its result back once, when every rule is
// measured or when the deadline passes, whichever comes first.

#include "clean/engine/clean_records.h"
#include "services/storage.h"

#include <QList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

class CleanMeasurementPool : public std::enable_shared_from_this<CleanMeasurementPool> {
public:
    struct Result {
        QList<CleanCandidate> candidates;  // in the order their measurements ended
        QList<CleanScanIssue> issues;      // read errors, then the rules the deadline cut off
        bool timedOut = false;
    };
    using Continuation = std::function<void(Result)>;

    static constexpr int kMaxWorkers = 8;

    CleanMeasurementPool(QList<CleanRule> rules, QList<CleanActiveApp> active, Continuation continuation);

    // Starts min(rules, 8) workers and returns at once; with no rules the
    // pool completes at once. The pool is held by its workers, so it must be
    // owned by a shared pointer.
    void start();

    // Hands back the result; rules not measured by now become issues. Safe to
    // call any number of times from any thread; only the first call does
    // anything.
    void complete();

    // One rule's size by the method its validation calls for: the recorded
    // sizes of system logs, du for project and simulator folders, the
    // budgeted walk for the rest. `onError` hears of each item that could not
    // be read.
    static std::optional<DiskEntry> size(const CleanRule& rule, const Storage::MeasureErrorHandler& onError);

private:
    void measure();
    // With the lock held and the continuation present: takes the
    // continuation and makes the result, the rules not measured by now as
    // deadline issues.
    std::pair<Continuation, Result> take();

    std::mutex lock_;  // guards continuation_, next_, finished_, results_, readErrors_
    const QList<CleanRule> rules_;
    const QList<CleanActiveApp> active_;
    std::optional<Continuation> continuation_;
    int next_ = 0;
    std::set<int> finished_;
    QList<CleanCandidate> results_;
    QList<CleanScanIssue> readErrors_;
};

namespace CleanScanner {

// Measures `rules` in their order with a pool and waits for its result, at
// most `deadlineSeconds`: measurements still running then are not waited
// for and what they find is dropped.
CleanMeasurementPool::Result measure(const QList<CleanRule>& rules, const QList<CleanActiveApp>& active,
                                     double deadlineSeconds);

}  // namespace CleanScanner
