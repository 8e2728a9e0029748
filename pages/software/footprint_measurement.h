#pragma once

#include "services/applications.h"
#include "workspace/task_handle.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>

// Measures the footprints of the listed applications in the background, at
// most four at once in a pool of its own, each finished measurement
// starting the next. Results come back to the GUI thread one by one; each
// start makes a new generation, and a result of an older generation (or of
// a cancelled one) is dropped there, so no stale size is ever stored.
class FootprintMeasurement : public QObject {
    Q_OBJECT

public:
    static constexpr int kConcurrent = 4;

    // Blocking and thread-safe; `Storage::appFootprint` in the app.
    using Measure = std::function<AppFootprint(const AppRecord& app, const QList<AppRecord>& installed)>;
    // Receives each result of the current generation, on the GUI thread.
    using Store = std::function<void(const QString& url, const AppFootprint& footprint)>;

    explicit FootprintMeasurement(Measure measure, QObject* parent = nullptr);
    // Cancels the running generation and waits for its children to stop.
    ~FootprintMeasurement() override;

    // Measures `measurable` in order, with `installed` as the installed
    // applications, handing each result to `store`. Cancels the generation
    // before. The handle cancels this generation: the walks of its running
    // children stop early and nothing more of it is stored.
    TaskHandle start(const QList<AppRecord>& measurable, const QList<AppRecord>& installed, Store store);

    // Measurements of the current generation not yet stored.
    bool running() const { return remaining_ > 0 && !handle_.isCancelled(); }

    // Waits for the pool's threads; for tests and shutdown.
    bool waitForDone(int msecs = -1) { return pool_.waitForDone(msecs); }

private:
    void launch(quint64 generation, qsizetype index);
    void arrived(quint64 generation, qsizetype index, const AppFootprint& footprint);

    Measure measure_;
    QThreadPool pool_;
    quint64 generation_ = 0;
    TaskHandle handle_;
    QList<AppRecord> measurable_;
    QList<AppRecord> installed_;
    Store store_;
    qsizetype next_ = 0;
    qsizetype remaining_ = 0;
};
