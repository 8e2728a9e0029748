#pragma once

#include "services/system_sample.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QTimer;

// The process's one live-readings object. Every 3 seconds, and once at
// start, it takes a sample off the GUI thread, works out the rates against
// the sample before, keeps short histories for charts and publishes the
// results. It lives on the GUI thread, where all of its state is read and
// written.
class Monitor : public QObject {
    Q_OBJECT

public:
    using Sampler = std::function<SystemSample()>;

    static constexpr int kIntervalMilliseconds = 3000;
    static constexpr qsizetype kHistoryLength = 24;

    // Samples the machine with SystemSample::read.
    explicit Monitor(QObject* parent = nullptr);
    // Samples with `sampler`, called on a worker thread.
    explicit Monitor(Sampler sampler, QObject* parent = nullptr);
    ~Monitor() override;

    // None until the first refresh ends.
    const std::optional<SystemSample>& sample() const { return sample_; }
    // Rates from the latest two samples.
    std::optional<double> cpu() const { return cpu_; }
    std::optional<NetworkRates> network() const { return network_; }
    std::optional<DiskRates> diskIO() const { return diskIO_; }

    // The last values, oldest first, at most kHistoryLength each.
    const QList<double>& cpuHistory() const { return cpuHistory_; }
    const QList<double>& gpuHistory() const { return gpuHistory_; }
    const QList<double>& downloadHistory() const { return downloadHistory_; }

public slots:
    // Starts taking a sample and returns; the results are published when it
    // arrives. While a sample is being taken, does nothing.
    void refresh();

signals:
    void sampleChanged();
    void cpuChanged();
    void networkChanged();
    void diskIOChanged();

private:
    // Where a sampling thread hands its sample over: the monitor while it
    // exists. The thread posts under the lock, so the monitor cannot go away
    // in the middle of a post, and it holds the lock only for that post.
    struct Outbox {
        std::mutex lock;
        Monitor* monitor = nullptr;
    };

    void publish(const SystemSample& next);

    std::optional<SystemSample> sample_;
    std::optional<double> cpu_;
    std::optional<NetworkRates> network_;
    std::optional<DiskRates> diskIO_;
    QList<double> cpuHistory_;
    QList<double> gpuHistory_;
    QList<double> downloadHistory_;
    QTimer* timer_ = nullptr;
    bool collecting_ = false;
    Sampler sampler_;
    std::shared_ptr<Outbox> outbox_;
};
