#include "services/monitor.h"

#include "platform/detached_thread.h"
#include "platform/queued_call.h"

#include <QTimer>

namespace {

void appendCapped(QList<double>& history, double value) {
    history.append(value);
    if (history.size() > Monitor::kHistoryLength) history.remove(0, history.size() - Monitor::kHistoryLength);
}

}  // namespace

Monitor::Monitor(QObject* parent) : Monitor(&SystemSample::read, parent) {}

Monitor::Monitor(Sampler sampler, QObject* parent)
    : QObject(parent), sampler_(std::move(sampler)), outbox_(std::make_shared<Outbox>()) {
    outbox_->monitor = this;
    timer_ = new QTimer(this);
    timer_->setInterval(kIntervalMilliseconds);
    timer_->setSingleShot(false);
    connect(timer_, &QTimer::timeout, this, &Monitor::refresh);
    timer_->start();
    // The first sample does not wait for the first tick.
    QTimer::singleShot(0, this, &Monitor::refresh);
}

Monitor::~Monitor() {
    const std::lock_guard guard(outbox_->lock);
    outbox_->monitor = nullptr;
}

void Monitor::refresh() {
    // A tick that comes while a slow sample is still being taken is dropped,
    // so ticks never queue up behind it.
    if (collecting_) return;
    collecting_ = true;
    // A thread of its own that nobody waits for: a sample that hangs (a
    // tool, a kernel file) must never hold the application's exit. Its
    // sample reaches the monitor only while the monitor still exists; a
    // call posted to it is dropped should it go before the call comes.
    const bool started = platform::startDetached([outbox = outbox_, sampler = sampler_] {
        SystemSample next = sampler();
        const std::lock_guard guard(outbox->lock);
        Monitor* monitor = outbox->monitor;
        if (!monitor) return;
        platform::postQueued(monitor, [monitor, next = std::move(next)] { monitor->publish(next); });
    });
    // No thread to be had now: the next tick tries again.
    if (!started) collecting_ = false;
}

void Monitor::publish(const SystemSample& next) {
    cpu_ = next.cpuPercent(sample_);
    emit cpuChanged();
    network_ = next.networkRates(sample_);
    emit networkChanged();
    diskIO_ = next.diskRates(sample_);
    emit diskIOChanged();

    if (cpu_) appendCapped(cpuHistory_, *cpu_);
    if (next.gpu) appendCapped(gpuHistory_, *next.gpu);
    if (network_) appendCapped(downloadHistory_, static_cast<double>(network_->down));

    sample_ = next;
    emit sampleChanged();
    collecting_ = false;
}
