// The Settings page with a long "Never clean" list. Every step of showing or
// editing the list must stay linear in its length, and close to the one
// decode per read and the one encode per write that the stored text costs.
// Measured in one run, as medians of the thread's own CPU time (which a busy
// machine that takes the processor away does not inflate):
//   - the page shown (made, laid out and painted in a window) with 10,000
//     and with 100,000 entries, against one QJsonDocument::fromJson of the
//     stored text of 100,000 (goal: at most 2x), and 100,000 against 10,000
//     (goal: at most 12x);
//   - one entry added through the Clean action the file panel uses, and one
//     removed with its "Remove exclusion" button, each stored and the page
//     repainted, against one decode plus one encode of the list of 100,000
//     by Qt's JSON document: its strings read out of fromJson, then written
//     back with toJson (goal: at most 1.5x).
// The ratios are printed last.

#include "bench/support/bench_workspace.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_style.h"
#include "workspace/page_area.h"
#include "workspace/settings_page.h"
#include "workspace/workspace_state.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>

namespace {

double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Paths as "Always keep this" writes them, in code-point order as stored.
QStringList entries(int count) {
    QStringList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("/home/alex/Library/Caches/com.vendor%1.app/Data/part-%2")
                        .arg(i / 100, 4, 10, QLatin1Char('0'))
                        .arg(i % 100, 2, 10, QLatin1Char('0')));
    return list;
}

QString storedText(int count) {
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(entries(count))).toJson(QJsonDocument::Compact));
}

// Times `work` on the thread's clock per iteration.
template <typename Work>
void timed(benchmark::State& state, Work work) {
    for (auto _ : state) {
        const double start = threadMilliseconds();
        work();
        state.SetIterationTime((threadMilliseconds() - start) / 1e3);
    }
}

void fromJson(benchmark::State& state) {
    const QByteArray text = storedText(int(state.range(0))).toUtf8();
    timed(state, [&] { benchmark::DoNotOptimize(QJsonDocument::fromJson(text)); });
}

// The list read from its text as strings, then written back as text.
void decodeAndEncode(benchmark::State& state) {
    const QByteArray text = storedText(int(state.range(0))).toUtf8();
    timed(state, [&] {
        QStringList list;
        for (const QJsonValue& value : QJsonDocument::fromJson(text).array()) list.append(value.toString());
        benchmark::DoNotOptimize(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
    });
}

// The page made, laid out and painted in a window already open, as the
// window shows a page the first time it is chosen.
void pageShown(benchmark::State& state) {
    BenchWorkspace bench;
    Workspace& workspace = bench.workspace();
    workspace.exclusionJSON.set(storedText(int(state.range(0))));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.resize(1152, 660);
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        const double start = threadMilliseconds();
        auto* view = new ScrollingPage(new SettingsPage(workspace));
        layout->addWidget(view);
        QApplication::processEvents();
        state.SetIterationTime((threadMilliseconds() - start) / 1e3);
        delete view;
        QApplication::processEvents();
    }
}

// One entry in, one entry out, each until the page has repainted.
void addAndRemove(benchmark::State& state, bool adding) {
    BenchWorkspace bench;
    Workspace& workspace = bench.workspace();
    workspace.exclusionJSON.set(storedText(int(state.range(0))));
    // Sorts before every other entry, so its row is the first in view.
    const QString entry = QStringLiteral("/home/alex/Documents/keep");
    ScrollingPage view(new SettingsPage(workspace));
    view.resize(1152, 660);
    view.show();
    QApplication::processEvents();
    // The panel's top at the top of the view, where the first rows are.
    auto* panel = view.content()->findChild<QWidget*>(QStringLiteral("Never clean"));
    view.verticalScrollBar()->setValue(panel->mapTo(view.widget(), QPoint(0, 0)).y());
    QApplication::processEvents();
    for (auto _ : state) {
        double spent = 0;
        for (const bool add : {true, false}) {
            const double start = threadMilliseconds();
            if (add) {
                workspace.actions.excludeClean(entry);
            } else {
                QPushButton* remove = nullptr;
                for (QPushButton* button : view.content()->findChildren<QPushButton*>(QStringLiteral("Remove exclusion")))
                    if (button->isVisible() && button->parentWidget()->accessibleName() == entry) remove = button;
                if (!remove) {
                    state.SkipWithError("the new entry has no row in view");
                    return;
                }
                remove->click();
            }
            QApplication::processEvents();
            if (add == adding) spent = threadMilliseconds() - start;
        }
        state.SetIterationTime(spent / 1e3);
    }
}

void addEntry(benchmark::State& state) { addAndRemove(state, true); }
void removeEntry(benchmark::State& state) { addAndRemove(state, false); }

// Keeps the median of each benchmark while printing as usual.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median")
                medians[run.run_name.function_name + '/' + run.run_name.args] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double operator[](const std::string& name) const {
        const auto found = medians.find(name);
        return found == medians.end() ? 0 : found->second;
    }
    std::map<std::string, double> medians;  // milliseconds
};

}  // namespace

#define LIST_BENCHMARK(name, count, repetitions)                                                                  \
    BENCHMARK(name)->Arg(count)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(repetitions)->Iterations(1) \
        ->ReportAggregatesOnly(true)

LIST_BENCHMARK(fromJson, 100'000, 9);
LIST_BENCHMARK(decodeAndEncode, 100'000, 9);
LIST_BENCHMARK(pageShown, 10'000, 9);
LIST_BENCHMARK(pageShown, 100'000, 9);
LIST_BENCHMARK(addEntry, 100'000, 9);
LIST_BENCHMARK(removeEntry, 100'000, 9);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Kestrin::registerFonts();
    Kestrin::installStyle();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double parse = reporter["fromJson/100000"];
    const double decodeEncode = reporter["decodeAndEncode/100000"];
    const double small = reporter["pageShown/10000"];
    const double large = reporter["pageShown/100000"];
    const double add = reporter["addEntry/100000"];
    const double remove = reporter["removeEntry/100000"];
    if (parse > 0 && decodeEncode > 0 && small > 0) {
        std::printf("page at 100,000 / fromJson       = %.2f (goal <= 2)\n", large / parse);
        std::printf("page at 100,000 / page at 10,000 = %.2f (goal <= 12)\n", large / small);
        std::printf("add one / decode+encode          = %.2f (goal <= 1.5)\n", add / decodeEncode);
        std::printf("remove one / decode+encode       = %.2f (goal <= 1.5)\n", remove / decodeEncode);
    }
    benchmark::Shutdown();
    return 0;
}
