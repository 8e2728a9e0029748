// The Clean review with 20,000 candidates in one group, in a window of the
// default size, offscreen. One frame scrolls the table a viewport on and
// paints the window; a toggle presses one row's check box, which writes the
// selection, refilters the report, rebuilds the model and repaints. Prints
// the slowest frame of a scroll from top to end and the toggle's time.
// Goals: no frame over 16 ms, a toggle within 50 ms. The median frame shows
// what the table itself costs when other work on the machine stretches the
// slowest one.

#include "bench/support/bench_workspace.h"
#include "clean/review/candidate_list.h"
#include "clean/review/candidate_row.h"
#include "clean/review/clean_review_view.h"
#include "clean/review/group_table.h"
#include "design/selection_button.h"
#include "workspace/workspace_state.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kCandidates = 20'000;

struct Review {
    QTemporaryDir folder;
    std::unique_ptr<BenchWorkspace> state;
    std::unique_ptr<CleanReviewView> view;

    Review() {
        const QString home = folder.path() + QStringLiteral("/home");
        QDir().mkpath(home);
        qputenv("HOME", home.toUtf8());
        state = std::make_unique<BenchWorkspace>();
        Workspace& workspace = state->workspace();
        CleanReport report;
        QSet<QString> selected;
        for (int i = 0; i < kCandidates; ++i) {
            CleanCandidate candidate;
            candidate.rule.url = home + QStringLiteral("/projects/app%1/node_modules").arg(i, 5, 10, QLatin1Char('0'));
            candidate.rule.title = QStringLiteral("node_modules · app%1").arg(i);
            candidate.rule.group = CleanGroup::developer;
            candidate.rule.safety = CleanSafety::review;
            candidate.rule.type = QStringLiteral("node_modules");
            candidate.bytes = 900'000'000 - i * 1000;
            candidate.identity = FileIdentity{1, quint64(i + 1), 0040000};
            report.candidates.append(candidate);
            if (i % 3 == 0) selected.insert(candidate.rule.url);
        }
        workspace.cleanReport.set(report);
        workspace.selected.set(selected);
        view.reset(CleanReviewView::forWorkspace(workspace));
        view->resize(1200, 772);
        view->show();
        QApplication::processEvents();
    }

    CandidateList* list() const { return view->table()->list(); }
};

// Shared by both benchmarks and never destroyed: a static would go after the
// application object, and widgets must not.
Review& review() {
    static Review* shared = new Review;
    return *shared;
}

double milliseconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

void scrollToEnd(benchmark::State& state) {
    CandidateList* list = review().list();
    QScrollBar* bar = list->verticalScrollBar();
    std::vector<double> times;
    for (auto _ : state) {
        bar->setValue(0);
        review().view->repaint();
        while (bar->value() < bar->maximum()) {
            QElapsedTimer frame;
            frame.start();
            bar->setValue(bar->value() + bar->pageStep());
            review().view->repaint();
            times.push_back(milliseconds(frame));
        }
    }
    std::sort(times.begin(), times.end());
    const double slowest = times.empty() ? 0.0 : times.back();
    const double median = times.empty() ? 0.0 : times[times.size() / 2];
    state.counters["slowest_frame_ms"] = slowest;
    state.counters["median_frame_ms"] = median;
    state.counters["frames"] = double(times.size());
    std::printf("slowest frame: %.2f ms, median %.2f ms over %zu frames\n", slowest, median, times.size());
}

void toggleOneRow(benchmark::State& state) {
    CandidateList* list = review().list();
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
    review().view->repaint();
    double slowest = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        list->visibleRows().first()->checkBox()->click();
        review().view->repaint();
        const double elapsed = milliseconds(timer);
        slowest = std::max(slowest, elapsed);
        state.SetIterationTime(elapsed / 1000);
    }
    state.counters["slowest_toggle_ms"] = slowest;
    std::printf("toggle to repaint: slowest %.2f ms\n", slowest);
}

}  // namespace

BENCHMARK(scrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(toggleOneRow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
