// The Clean pages filter a scan's report on every change of their state, so
// the filter must stay far below a frame's time on a large report: 20,000
// candidates against the engine's 27 protected patterns, 20 whitelist
// patterns and 20 absolute-path exclusions. Compared with asking the
// whitelist's own rule once per candidate, as the filter once did. Prints
// the median of each and "filter/protects = R" at the end.

#include "bench/support/bench_workspace.h"
#include "clean/engine/removal_guards.h"
#include "clean/review/clean_actions.h"
#include "services/whitelist.h"
#include "workspace/workspace_state.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

struct Fixture {
    Workspace* workspace = nullptr;
    CleanReport report;
    QStringList patterns;  // protected, whitelist and exclusion paths: what the rule was asked with
};

Fixture& fixture() {
    static Fixture made;
    return made;
}

void filter(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        const QList<CleanCandidate> shown = CleanActions::cleanCandidates(*f.workspace, f.report);
        benchmark::DoNotOptimize(shown.size());
    }
}

void protects(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        // Read once per call, as the filter does.
        QStringList patterns = CleanScanner::protectedPatterns();
        patterns.append(TirnWhitelist::patterns());
        for (const QString& entry : f.workspace->exclusions()) {
            if (entry.startsWith(u'/')) patterns.append(entry);
        }
        qsizetype shown = 0;
        for (const CleanCandidate& candidate : f.report.candidates) {
            if (!TirnWhitelist::protects(candidate.rule.url, patterns)) ++shown;
        }
        benchmark::DoNotOptimize(shown);
    }
}

// Keeps the median of each benchmark while printing as usual.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name != "median") continue;
            medians[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
        ConsoleReporter::ReportRuns(runs);
    }
    struct Median {
        double real = 0;  // milliseconds
        double cpu = 0;
    };
    std::map<std::string, Median> medians;
};

}  // namespace

BENCHMARK(filter)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(protects)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir temporary;
    if (!temporary.isValid()) return 1;
    const QString home = temporary.path() + QStringLiteral("/home");
    QDir().mkpath(home + QStringLiteral("/.config/tirn"));
    qputenv("HOME", QFile::encodeName(home));
    QApplication application(argc, argv);

    QStringList whitelist;
    for (int i = 0; i < 20; ++i)
        whitelist << (i % 2 ? QStringLiteral("~/Projects/keep-%1/*").arg(i) : QStringLiteral("~/Library/Caches/com.kept.%1").arg(i));
    QFile file(TirnWhitelist::url());
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(whitelist.join(u'\n').toUtf8());
    file.close();

    BenchWorkspace bench;
    Workspace& workspace = bench.workspace();
    QSet<QString> exclusions;
    for (int i = 0; i < 20; ++i) exclusions << home + QStringLiteral("/Library/Caches/com.excluded.%1").arg(i);
    exclusions << QStringLiteral("type:npm") << QStringLiteral("group:Trash");
    workspace.setExclusions(exclusions);

    Fixture& f = fixture();
    f.workspace = &workspace;
    const QStringList places{QStringLiteral("Library/Caches"), QStringLiteral("Library/Application Support"),
                             QStringLiteral("Projects"), QStringLiteral(".cache"), QStringLiteral("Library/Logs")};
    for (int i = 0; i < 20'000; ++i) {
        CleanCandidate candidate;
        candidate.rule.url = QStringLiteral("%1/%2/com.example.%3/Cache/part-%4")
                                 .arg(home, places[i % places.size()])
                                 .arg(i % 997)
                                 .arg(i);
        candidate.rule.title = QStringLiteral("Item %1").arg(i);
        candidate.bytes = 4096 * (i % 100 + 1);
        f.report.candidates.append(candidate);
    }

    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto filterMedian = reporter.medians.find("filter");
    const auto protectsMedian = reporter.medians.find("protects");
    if (filterMedian != reporter.medians.end() && protectsMedian != reporter.medians.end()) {
        // The ratio of processor times: on a busy machine the wall clock
        // mostly measures the other processes.
        std::printf("filter median = %.3f ms (cpu %.3f ms)\nprotects median = %.3f ms (cpu %.3f ms)\n"
                    "filter/protects = %.4f\n",
                    filterMedian->second.real, filterMedian->second.cpu, protectsMedian->second.real,
                    protectsMedian->second.cpu, filterMedian->second.cpu / protectsMedian->second.cpu);
    }
    benchmark::Shutdown();
    return 0;
}
