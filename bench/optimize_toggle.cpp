// One box ticked on the Optimize page after a run, in the main window at its
// default 1200 x 772, offscreen: the 19 rows show outcomes, the press writes
// the selection, the page redraws its buttons, boxes and rows, and the
// window repaints what is in view. Each press is one frame's work; the goal
// is that none takes over 16 ms. Prints the median and the slowest of 200
// presses, ticking and unticking in turn.

#include "bench/support/bench_workspace.h"
#include "design/selection_button.h"
#include "maintenance/optimize_task.h"
#include "pages/status/optimize_page.h"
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

constexpr int kPresses = 200;

// What a run of all 19 tasks leaves: outcomes of every kind, one message of
// two lines.
QHash<OptimizeTask, OptimizeOutcome> lastRun() {
    QHash<OptimizeTask, OptimizeOutcome> outcomes;
    int n = 0;
    for (OptimizeTask task : allOptimizeTasks) {
        const QString message = QStringLiteral("Outcome of %1").arg(title(task));
        switch (n++ % 4) {
        case 0: outcomes.insert(task, OptimizeOutcome::applied(message)); break;
        case 1: outcomes.insert(task, OptimizeOutcome::unchanged(message)); break;
        case 2: outcomes.insert(task, OptimizeOutcome::skipped(message + QStringLiteral("\nsecond line"))); break;
        default: outcomes.insert(task, OptimizeOutcome::failed(message)); break;
        }
    }
    return outcomes;
}

void optimizeToggle(benchmark::State& state) {
    QTemporaryDir fixture;
    qputenv("HOME", fixture.path().toUtf8());

    statusfixture::Feed feed([](int n) { return statusfixture::machine(n); });
    BenchWorkspace bench(feed.sampler());
    Workspace& workspace = bench.workspace();

    PageCatalog catalog = PageCatalog::standard();
    catalog.setPage(Page::optimize, [](Workspace& ws) -> QWidget* { return new OptimizePage(ws); });
    WorkspaceWindow window(workspace, std::move(catalog));
    window.resize(1200, 772);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the window was not shown");
        return;
    }
    workspace.showingOptimization.set(true);
    workspace.navigate(Page::optimize);
    workspace.optimizeOutcomes.set(lastRun());
    QApplication::processEvents();

    // The box of a row in view: the third row's.
    const QString name = QStringLiteral("Select ") + title(allOptimizeTasks[2]);
    SelectionButton* box = nullptr;
    for (SelectionButton* button : window.findChildren<SelectionButton*>())
        if (button->title() == name && button->isVisible()) box = button;
    if (!box) {
        state.SkipWithError("no box for the third task");
        return;
    }
    window.repaint();

    std::vector<double> milliseconds;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        box->click();
        window.repaint();
        const double spent = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        milliseconds.push_back(spent);
        state.SetIterationTime(spent / 1000);
    }
    if (workspace.optimizeOutcomes().size() != 19 || box->state() != SelectionState::checked) {
        state.SkipWithError("the presses did not leave the box ticked beside 19 outcomes");
        return;
    }

    std::vector<double> sorted = milliseconds;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty()) return;
    state.counters["median_ms"] = sorted[sorted.size() / 2];
    state.counters["slowest_ms"] = sorted.back();
    std::printf("optimize_toggle: %zu presses beside 19 outcomes: median %.2f ms, slowest %.2f ms\n", sorted.size(),
                sorted[sorted.size() / 2], sorted.back());
}

}  // namespace

BENCHMARK(optimizeToggle)->UseManualTime()->Iterations(kPresses)->Unit(benchmark::kMillisecond);
