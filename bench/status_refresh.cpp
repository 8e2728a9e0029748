// One publish of the live monitor as the Status page meets it, in the main
// window at its default 1200 x 772, offscreen: a sample of 1,000 processes
// arrives, the page filters and sorts them, updates its table and repaints
// what is in view. The monitor publishes every three seconds; no publish may
// keep the GUI thread busy for more than a frame (16 ms). Prints the median
// and the slowest of 100 publishes.

#include "bench/support/bench_workspace.h"
#include "pages/status/status_dashboard.h"
#include "tests/pages/status/status_fixture.h"
#include "workspace/page_catalog.h"
#include "workspace/workspace_state.h"
#include "workspace/workspace_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kProcesses = 1000;
constexpr int kPublishes = 100;

// Each sample shuffles memory and CPU a little, so the order changes.
SystemSample busyMachine(int n) {
    SystemSample sample = statusfixture::machine(n, kProcesses);
    for (qsizetype i = 0; i < sample.processes.size(); ++i) {
        ProcessRow& row = sample.processes[i];
        row.memory += ((i * 7919 + n * 104729) % 1000) * 4096;
        row.cpu = ((i * 31 + n * 17) % 400) / 10.0;
    }
    return sample;
}

void statusRefresh(benchmark::State& state) {
    QTemporaryDir fixture;
    qputenv("HOME", fixture.path().toUtf8());

    statusfixture::Feed feed(busyMachine);
    BenchWorkspace bench(feed.sampler());
    Workspace& workspace = bench.workspace();
    Monitor& monitor = bench.monitor();

    QElapsedTimer clock;
    // Connected before the page exists, so it runs before the page's redraw.
    QObject::connect(&monitor, &Monitor::sampleChanged, [&clock] { clock.start(); });

    PageCatalog catalog = PageCatalog::standard();
    catalog.setPage(Page::status, [](Workspace& ws) -> QWidget* { return new StatusDashboard(ws); });
    WorkspaceWindow window(workspace, std::move(catalog));
    window.resize(1200, 772);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the window was not shown");
        return;
    }
    workspace.navigate(Page::status);

    std::vector<double> milliseconds;
    // Runs after the page's redraw: paint what is in view now, as the next
    // frame would, and stop the clock.
    QObject::connect(&monitor, &Monitor::sampleChanged, &window, [&] {
        window.repaint();
        milliseconds.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    });
    // The first sample builds the page; it is not counted.
    statusfixture::publish(monitor, 1);
    milliseconds.clear();

    for (auto _ : state) {
        if (!statusfixture::publish(monitor, 1)) {
            state.SkipWithError("the monitor did not publish");
            return;
        }
        state.SetIterationTime(milliseconds.back() / 1000);
    }

    std::vector<double> sorted = milliseconds;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty()) return;
    state.counters["median_ms"] = sorted[sorted.size() / 2];
    state.counters["slowest_ms"] = sorted.back();
    std::printf("status_refresh: %zu publishes of %d processes: median %.2f ms, slowest %.2f ms\n", sorted.size(),
                kProcesses, sorted[sorted.size() / 2], sorted.back());
}

}  // namespace

BENCHMARK(statusRefresh)->UseManualTime()->Iterations(kPublishes)->Unit(benchmark::kMillisecond);
