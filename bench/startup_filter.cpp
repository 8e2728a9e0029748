// The Startup page with 2,000 launch items: one keystroke in "Find a launch
// item". Each keystroke filters the whole list by label and updates and
// repaints the rows on screen (each row asks whether its program exists),
// so it has to stay well inside a frame. The query is typed a character at
// a time and erased again, so keystrokes that widen the list count too.
// Reported: the median and the slowest single keystroke, in milliseconds,
// of the wall clock and of the thread's own CPU time (which a busy machine
// that takes the processor away does not inflate).

#include "bench/support/bench_workspace.h"
#include "pages/software/startup_page.h"
#include "workspace/page_area.h"
#include "workspace/workspace_state.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

constexpr int kRecords = 2000;

double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

QList<StartupRecord> launchItems() {
    const char* const vendors[] = {"com.example", "org.vendor", "net.tools", "io.studio", "com.apple"};
    const char* const scopes[] = {"User agent", "Shared agent", "System daemon"};
    QList<StartupRecord> records;
    for (int i = 0; i < kRecords; ++i) {
        StartupRecord record;
        record.label = QStringLiteral("%1.agent%2.helper").arg(QLatin1String(vendors[i % 5])).arg(i, 4, 10, QLatin1Char('0'));
        record.scope = QLatin1String(scopes[i % 3]);
        record.path = QStringLiteral("/Library/LaunchAgents/") + record.label + QStringLiteral(".plist");
        // Half the programs exist, a quarter are gone, a quarter are command names.
        record.program = i % 2 == 0   ? QStringLiteral("/bin/sh")
                         : i % 4 == 1 ? QStringLiteral("/Applications/Gone%1.app/Contents/MacOS/Gone").arg(i)
                                      : QStringLiteral("helper-%1").arg(i);
        records.append(record);
    }
    std::sort(records.begin(), records.end(),
              [](const StartupRecord& a, const StartupRecord& b) { return a.label < b.label; });
    return records;
}

void startupFilter(benchmark::State& state) {
    BenchWorkspace bench;
    Workspace& workspace = bench.workspace();
    workspace.loadedStartup.set(true);
    workspace.startup.set(launchItems());

    auto* page = new StartupPage(workspace);
    ScrollingPage view(page);
    view.resize(1152, 660);
    view.show();
    QApplication::processEvents();

    // Typed, then erased: "agent1" narrows to a tenth, then widens again.
    const QString query = QStringLiteral("agent1");
    std::vector<QString> steps;
    for (qsizetype n = 1; n <= query.size(); ++n) steps.push_back(query.left(n));
    for (qsizetype n = query.size() - 1; n >= 0; --n) steps.push_back(query.left(n));

    // One round of the query first: the first time the list grows back
    // lays out and paints paths that every later keystroke finds ready.
    for (const QString& search : steps) {
        workspace.search.set(search);
        QApplication::processEvents();
    }

    std::vector<double> times;
    std::vector<double> cpuTimes;
    std::size_t next = 0;
    for (auto _ : state) {
        const QString search = steps[next];
        next = (next + 1) % steps.size();
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadMilliseconds();
        workspace.search.set(search);
        // The repaint of the rows belongs to the keystroke's cost.
        QApplication::processEvents();
        cpuTimes.push_back(threadMilliseconds() - cpuStart);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
    state.counters["max_ms"] = times.empty() ? 0 : times.back();
    state.counters["cpu_median_ms"] = cpuTimes.empty() ? 0 : cpuTimes[cpuTimes.size() / 2];
    state.counters["cpu_max_ms"] = cpuTimes.empty() ? 0 : cpuTimes.back();
    state.counters["rows_made"] = double(page->list()->visibleRows().size());
}

}  // namespace

BENCHMARK(startupFilter)->Unit(benchmark::kMillisecond)->Iterations(600);
