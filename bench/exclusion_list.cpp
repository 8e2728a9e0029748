// The Settings page with a long "Never clean" list. Every step of showing or
// editing the list must stay linear in its length, and close to the one
// decode per read and the one encode per write that the stored text costs.
// Measured in one run, each step once per round, as medians of the thread's
// own CPU time (which a busy machine that takes the processor away does not
// inflate):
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

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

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

// Milliseconds of the thread's clock that `work` takes.
template <typename Work>
double timed(Work work) {
    const double start = threadMilliseconds();
    work();
    return threadMilliseconds() - start;
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

// A host window, open before any page is shown, as the app's window is.
class Host {
public:
    Host() : layout_(new QVBoxLayout(&window_)) {
        layout_->setContentsMargins(0, 0, 0, 0);
        window_.resize(1152, 660);
        window_.show();
        QApplication::processEvents();
    }

    // The page made, laid out and painted, as the window shows a page the
    // first time it is chosen.
    ScrollingPage* show(Workspace& workspace) {
        auto* view = new ScrollingPage(new SettingsPage(workspace));
        layout_->addWidget(view);
        QApplication::processEvents();
        return view;
    }

private:
    QWidget window_;
    QVBoxLayout* layout_;
};

// The "Remove exclusion" button of `entry`'s row, when it is in view.
QPushButton* removeButton(ScrollingPage* view, const QString& entry) {
    for (QPushButton* button : view->content()->findChildren<QPushButton*>(QStringLiteral("Remove exclusion"))) {
        if (button->isVisible() && button->parentWidget()->accessibleName() == entry) return button;
    }
    return nullptr;
}

struct Medians {
    double fromJson = 0;
    double decodeAndEncode = 0;
    double page10k = 0;
    double page100k = 0;
    double add = 0;
    double remove = 0;
};
Medians results;

// Each step once per round, one after the other, so that the machine's
// state weighs alike on the steps and on the references they are held to.
void exclusionList(benchmark::State& state) {
    BenchWorkspace bench;
    Workspace& workspace = bench.workspace();
    Host host;
    const QString small = storedText(10'000);
    const QString large = storedText(100'000);
    const QByteArray largeUtf8 = large.toUtf8();
    // Sorts before every other entry, so its row is the first of the list.
    const QString entry = QStringLiteral("/home/alex/Documents/keep");
    std::vector<double> parse, decodeEncode, page10k, page100k, add, remove;
    for (auto _ : state) {
        parse.push_back(timed([&] { benchmark::DoNotOptimize(QJsonDocument::fromJson(largeUtf8)); }));
        // The list read from its text as strings, then written back as text.
        decodeEncode.push_back(timed([&] {
            QStringList list;
            for (const QJsonValue& value : QJsonDocument::fromJson(largeUtf8).array()) list.append(value.toString());
            benchmark::DoNotOptimize(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
        }));

        workspace.exclusionJSON.set(small);
        ScrollingPage* view = nullptr;
        page10k.push_back(timed([&] { view = host.show(workspace); }));
        delete view;

        workspace.exclusionJSON.set(large);
        page100k.push_back(timed([&] { view = host.show(workspace); }));
        // The panel's top at the top of the view, where the first rows are.
        auto* panel = view->content()->findChild<QWidget*>(QStringLiteral("Never clean"));
        view->verticalScrollBar()->setValue(panel->mapTo(view->widget(), QPoint(0, 0)).y());
        QApplication::processEvents();
        // Each until it is stored and the page has repainted.
        add.push_back(timed([&] {
            workspace.actions.excludeClean(entry);
            QApplication::processEvents();
        }));
        QPushButton* button = removeButton(view, entry);
        if (!button) {
            state.SkipWithError("the new entry has no row in view");
            return;
        }
        remove.push_back(timed([&] {
            button->click();
            QApplication::processEvents();
        }));
        delete view;
    }
    results = {median(parse), median(decodeEncode), median(page10k), median(page100k), median(add), median(remove)};
    state.counters["fromJson_ms"] = results.fromJson;
    state.counters["decode_encode_ms"] = results.decodeAndEncode;
    state.counters["page_10k_ms"] = results.page10k;
    state.counters["page_100k_ms"] = results.page100k;
    state.counters["add_ms"] = results.add;
    state.counters["remove_ms"] = results.remove;
}

}  // namespace

BENCHMARK(exclusionList)->Unit(benchmark::kMillisecond)->Iterations(15);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Kestrin::registerFonts();
    Kestrin::installStyle();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (results.fromJson > 0 && results.decodeAndEncode > 0 && results.page10k > 0) {
        std::printf("medians (ms, thread CPU): fromJson %.1f, decode+encode %.1f, page at 10,000 %.1f, "
                    "page at 100,000 %.1f, add %.1f, remove %.1f\n",
                    results.fromJson, results.decodeAndEncode, results.page10k, results.page100k, results.add,
                    results.remove);
        std::printf("page at 100,000 / fromJson       = %.2f (goal <= 2)\n", results.page100k / results.fromJson);
        std::printf("page at 100,000 / page at 10,000 = %.2f (goal <= 12)\n", results.page100k / results.page10k);
        std::printf("add one / decode+encode          = %.2f (goal <= 1.5)\n", results.add / results.decodeAndEncode);
        std::printf("remove one / decode+encode       = %.2f (goal <= 1.5)\n",
                    results.remove / results.decodeAndEncode);
    }
    benchmark::Shutdown();
    return 0;
}
