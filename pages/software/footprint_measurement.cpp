#include "pages/software/footprint_measurement.h"

#include "platform/cancellation.h"
#include "platform/pooled_job.h"
#include "platform/queued_call.h"

#include <QPointer>

#include <algorithm>

FootprintMeasurement::FootprintMeasurement(Measure measure, QObject* parent)
    : QObject(parent), measure_(std::move(measure)) {
    pool_.setMaxThreadCount(kConcurrent);
    pool_.setObjectName(QStringLiteral("footprints"));
}

FootprintMeasurement::~FootprintMeasurement() {
    handle_.cancel();
    pool_.waitForDone();
}

TaskHandle FootprintMeasurement::start(const QList<AppRecord>& measurable, const QList<AppRecord>& installed,
                                       Store store) {
    handle_.cancel();
    ++generation_;
    handle_ = TaskHandle();
    measurable_ = measurable;
    installed_ = installed;
    store_ = std::move(store);
    next_ = 0;
    remaining_ = measurable_.size();
    const qsizetype first = std::min<qsizetype>(kConcurrent, measurable_.size());
    for (qsizetype i = 0; i < first; ++i) launch(generation_, next_++);
    return handle_;
}

void FootprintMeasurement::launch(quint64 generation, qsizetype index) {
    const AppRecord app = measurable_.at(index);
    const QList<AppRecord> installed = installed_;
    const TaskHandle handle = handle_;
    const Measure measure = measure_;
    QPointer<FootprintMeasurement> self(this);
    // The guard moves into the posted call: the worker keeps no reference to
    // drop after the hand-over, while the GUI thread may be destroying `self`.
    platform::startPooled(pool_, [=, self = std::move(self)]() mutable {
        AppFootprint footprint;
        {
            platform::CancellationScope scope(handle);
            footprint = measure(app, installed);
        }
        QObject* const receiver = self.data();
        auto arrival = [self = std::move(self), generation, index, footprint = std::move(footprint)] {
            if (self) self->arrived(generation, index, footprint);
        };
        platform::postQueued(receiver, std::move(arrival));
    });
}

void FootprintMeasurement::arrived(quint64 generation, qsizetype index, const AppFootprint& footprint) {
    // Cancellation is decided here, on the GUI thread, right after each
    // result: a result of an earlier or cancelled generation is dropped and
    // starts nothing.
    if (generation != generation_ || handle_.isCancelled()) return;
    --remaining_;
    const QString url = measurable_.at(index).url;
    // The store may start a new generation (a reload from a view); the next
    // child is only launched while this one is still current.
    if (store_) store_(url, footprint);
    if (generation != generation_ || handle_.isCancelled()) return;
    if (next_ < measurable_.size()) launch(generation_, next_++);
}
