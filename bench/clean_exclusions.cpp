// The Clean page in front of a long "Never clean" list: a report of 5,000
// candidates shown on the landing page and in the review, with no entries,
// with 100,000 entries written as plain paths, and with 100,000 written
// through a linked folder (each of those names a second place). Measured:
// - landing: a scan's report arriving (the scan itself replaced by one that
//   hands the report back at once) until the landing page is repainted;
// - opening: the review made and shown from the report;
// - tick: one row's check box pressed in the open review until it and the
//   landing page behind it have caught up and it is repainted;
// - firstLanding: the landing right after the whitelist was written again,
//   which is when the filter works the list out anew (as after a change of
//   the list, which the page itself hears of and filters at once).
// Each is run for the three lists (argument 0: none, 1: plain, 2: through
// links); --benchmark_repetitions steadies the figures on a busy machine.
// Goals: with 100,000 entries a tick within 2x, the landing and the opening
// within 1.5x their times with none.

#include "bench/support/bench_workspace.h"
#include "clean/review/candidate_list.h"
#include "clean/review/candidate_row.h"
#include "clean/review/clean_actions.h"
#include "clean/review/clean_landing_page.h"
#include "clean/review/clean_review_view.h"
#include "clean/review/group_table.h"
#include "design/selection_button.h"
#include "services/whitelist.h"
#include "workspace/workspace_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kCandidates = 5'000;
constexpr int kEntries = 100'000;

enum ListKind { none = 0, plain = 1, throughLinks = 2 };

struct Page {
    QTemporaryDir folder;
    QString home;
    std::unique_ptr<BenchWorkspace> state;
    std::unique_ptr<CleanLandingPage> landing;
    CleanReport report;
    int kind = -1;
    int writes = 0;

    Page() {
        home = folder.path() + QStringLiteral("/home");
        QDir().mkpath(home + QStringLiteral("/Projects"));
        QDir().mkpath(home + QStringLiteral("/.config/tirn"));
        QFile::link(home + QStringLiteral("/Projects"), home + QStringLiteral("/work"));
        qputenv("HOME", QFile::encodeName(home));
        writeWhitelist();

        state = std::make_unique<BenchWorkspace>();
        const QStringList places{QStringLiteral(".cache"), QStringLiteral("Projects"),
                                 QStringLiteral("Library/Caches"), QStringLiteral(".local/share")};
        for (int i = 0; i < kCandidates; ++i) {
            CleanCandidate candidate;
            candidate.rule.url = QStringLiteral("%1/%2/app-%3/cache").arg(home, places[i % places.size()]).arg(i);
            candidate.rule.title = QStringLiteral("Cache of app %1").arg(i);
            candidate.rule.group = i % 2 ? CleanGroup::app : CleanGroup::developer;
            candidate.rule.safety = CleanSafety::safe;
            candidate.rule.type = QStringLiteral("cache");
            candidate.bytes = 900'000'000 - i * 1000;
            candidate.identity = FileIdentity{1, quint64(i + 1), 0040000};
            report.candidates.append(candidate);
        }
        // Each scan's report is a list of its own, as a real scan's is.
        CleanActions::testing::setScanner([this](const QList<CleanActiveApp>&, bool, const TaskHandle&) {
            CleanReport fresh = report;
            fresh.candidates.detach();
            return fresh;
        });

        landing = std::make_unique<CleanLandingPage>(workspace());
        landing->resize(1200, 772);
        landing->show();
        scan();
    }

    Workspace& workspace() { return state->workspace(); }

    // The list of `wanted`, stored unless it is the one stored.
    void useList(int wanted) {
        if (wanted == kind) return;
        kind = wanted;
        QSet<QString> entries;
        if (kind != none) {
            // Most name nothing the scan found; every tenth candidate's
            // folder of Projects is kept, so the filter hides some.
            const QString folder = home + (kind == plain ? QStringLiteral("/Projects") : QStringLiteral("/work"));
            for (int i = 0; i < kEntries; ++i) {
                if (i % 40 == 1)
                    entries.insert(QStringLiteral("%1/app-%2").arg(folder).arg(i / 10 * 4 + 1));
                else
                    entries.insert(QStringLiteral("%1/kept-%2/item-%3").arg(folder).arg(i % 500).arg(i));
            }
        }
        workspace().setExclusions(entries);
    }

    void writeWhitelist() {
        QFile whitelist(TirnWhitelist::url());
        if (whitelist.open(QIODevice::WriteOnly))
            whitelist.write(QStringLiteral("~/Library/Caches/com.kept.app\n~/Projects/keep-*/build\n~/kept-%1\n")
                                .arg(++writes)
                                .toUtf8());
    }

    // A scan handed back at once, until its report is delivered.
    void scan() {
        CleanActions::scanClean(workspace());
        while (workspace().cleanScanning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        landing->repaint();
    }
};

// Never destroyed: a static would go after the application object, and
// widgets must not.
Page& page() {
    static Page* shared = new Page;
    return *shared;
}

double seconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e9; }

void landing(benchmark::State& state) {
    Page& p = page();
    p.useList(int(state.range(0)));
    p.scan();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        p.scan();
        state.SetIterationTime(seconds(timer));
    }
    state.counters["shown"] = double(CleanActions::cleanCandidates(p.workspace(), p.report).size());
}

void firstLanding(benchmark::State& state) {
    Page& p = page();
    p.useList(int(state.range(0)));
    p.scan();
    for (auto _ : state) {
        // A whitelist written anew: nothing tells the page, which finds out
        // when it filters the report next.
        p.writeWhitelist();
        QElapsedTimer timer;
        timer.start();
        p.scan();
        state.SetIterationTime(seconds(timer));
    }
}

void opening(benchmark::State& state) {
    Page& p = page();
    p.useList(int(state.range(0)));
    p.scan();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<CleanReviewView> view(CleanReviewView::forWorkspace(p.workspace()));
        view->resize(1200, 772);
        view->show();
        view->repaint();
        state.SetIterationTime(seconds(timer));
    }
}

void tick(benchmark::State& state) {
    Page& p = page();
    p.useList(int(state.range(0)));
    p.scan();
    std::unique_ptr<CleanReviewView> view(CleanReviewView::forWorkspace(p.workspace()));
    view->resize(1200, 772);
    view->show();
    view->repaint();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        view->table()->list()->visibleRows().first()->checkBox()->click();
        view->repaint();
        state.SetIterationTime(seconds(timer));
    }
}

}  // namespace

BENCHMARK(landing)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(opening)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(tick)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(firstLanding)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
