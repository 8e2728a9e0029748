#include "services/monitor.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace {

void appendCapped(QList<double>& history, double value) {
    history.append(value);
    if (history.size() > Monitor::kHistoryLength) history.remove(0, history.size() - Monitor::kHistoryLength);
}

}  // namespace

Monitor::Monitor(QObject* parent) : Monitor(&SystemSample::read, parent) {}

Monitor::Monitor(Sampler sampler, QObject* parent) : QObject(parent), sampler_(std::move(sampler)) {
    timer_ = new QTimer(this);
    timer_->setInterval(kIntervalMilliseconds);
    timer_->setSingleShot(false);
    connect(timer_, &QTimer::timeout, this, &Monitor::refresh);
    timer_->start();
    // The first sample does not wait for the first tick.
    QTimer::singleShot(0, this, &Monitor::refresh);
}

Monitor::~Monitor() = default;

void Monitor::refresh() {
    // A tick that comes while a slow sample is still being taken is dropped,
    // so ticks never queue up behind it.
    if (collecting_) return;
    collecting_ = true;
    // A thread of its own that nobody waits for: a sample that hangs (a
    // tool, a kernel file) must never hold the application's exit. The
    // result goes through the application object, which outlives the
    // monitor, and reaches the monitor only while it still exists.
    QThread* worker = QThread::create([guard = QPointer<Monitor>(this), sampler = sampler_] {
        SystemSample next = sampler();
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) return;
        QMetaObject::invokeMethod(
            application,
            [guard, next = std::move(next)] {
                if (guard) guard->publish(next);
            },
            Qt::QueuedConnection);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start(QThread::LowPriority);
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
