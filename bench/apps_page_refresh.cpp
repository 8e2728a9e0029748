// The Apps page while sizes pour in: 2,000 applications listed, sorted by
// size, and one more footprint arriving. Each arrival re-sorts the list and
// updates and repaints the rows on screen, so it has to stay well inside a frame.
// Reported: the median and the slowest single arrival, in milliseconds.

#include "bench/support/bench_workspace.h"
#include "pages/software/apps_page.h"
#include "workspace/page_area.h"
#include "workspace/workspace_state.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int kApps = 2000;

QList<AppRecord> inventory() {
    QList<AppRecord> apps;
    for (int i = 0; i < kApps; ++i) {
        AppRecord app;
        app.name = QStringLiteral("Application %1").arg(i, 4, 10, QLatin1Char('0'));
        app.url = QStringLiteral("/Applications/") + app.name + QStringLiteral(".app");
        app.bundleID = QStringLiteral("com.example.app%1").arg(i);
        app.version = QStringLiteral("1.%1").arg(i % 17);
        app.location = QStringLiteral("Applications");
        app.identity = FileIdentity{1, static_cast<std::uint64_t>(i + 100), S_IFDIR};
        app.installed = QDateTime(QDate(2024, 1 + i % 12, 1 + i % 28), QTime(10, 0));
        apps.append(app);
    }
    return apps;
}

void appsPageRefresh(benchmark::State& state) {
    BenchWorkspace bench;
    Workspace& workspace = bench.workspace();
    workspace.applications.set(inventory());
    // Half the sizes are in when the benchmark starts.
    workspace.appFootprints.mutate([](QHash<QString, AppFootprint>& sizes) {
        for (int i = 0; i < kApps; i += 2)
            sizes.insert(QStringLiteral("/Applications/Application %1.app").arg(i, 4, 10, QLatin1Char('0')),
                         AppFootprint{std::int64_t(i) * 7919 % 100000000, 1000, false});
    });

    auto* page = new AppsPage(workspace);
    ScrollingPage view(page);
    view.resize(1152, 660);
    view.show();
    QApplication::processEvents();

    std::vector<double> times;
    int next = 1;
    for (auto _ : state) {
        const QString url = QStringLiteral("/Applications/Application %1.app").arg(next, 4, 10, QLatin1Char('0'));
        const AppFootprint footprint{std::int64_t(next) * 104729 % 900000000, 5000, next % 5 == 0};
        next = (next + 2) % kApps;
        QElapsedTimer timer;
        timer.start();
        workspace.appFootprints.mutate([&](QHash<QString, AppFootprint>& sizes) { sizes.insert(url, footprint); });
        // The repaint of what changed belongs to the arrival's cost.
        QApplication::processEvents();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
    state.counters["max_ms"] = times.empty() ? 0 : times.back();
    state.counters["rows_made"] = double(page->list()->visibleRows().size());
}

}  // namespace

BENCHMARK(appsPageRefresh)->Unit(benchmark::kMillisecond)->Iterations(500);
