// The Analyze list of a 20,000-entry folder in the real window, offscreen:
// each frame scrolls the page by a little under a screenful and paints the
// window, so the rows coming into view are bound to their entries (their
// check state read from the disk) and drawn; then a check box is toggled
// and the window painted again. The worst frame is what a user feels: it
// must stay under 16 ms. The median frame shows what the list itself costs
// when other work on the machine stretches the worst one. Runs in a
// temporary home and settings folder, whose entries exist as empty files and folders so
// that their check boxes can be ticked.

#include "bench/support/bench_workspace.h"
#include "pages/analyze/analyze_actions.h"
#include "pages/analyze/analyze_page.h"
#include "pages/analyze/analyze_views.h"
#include "platform/file_identity.h"
#include "workspace/workspace_state.h"
#include "workspace/workspace_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kEntries = 20000;

struct Scene {
    QTemporaryDir root;
    std::unique_ptr<BenchWorkspace> state;
    std::unique_ptr<WorkspaceWindow> window;

    Scene() {
        qputenv("HOME", root.path().toLocal8Bit());
        state = std::make_unique<BenchWorkspace>();
        Workspace& workspace = state->workspace();
        PageCatalog catalog = PageCatalog::standard();
        addAnalyzeViews(catalog);
        AnalyzeActions::of(workspace);
        window = std::make_unique<WorkspaceWindow>(workspace, std::move(catalog));
        window->resize(1200, 772);
        window->show();
        workspace.navigate(Page::analyze);
        DiskReport report;
        QDir().mkpath(root.path() + QStringLiteral("/Documents"));
        for (int i = 0; i < kEntries; ++i) {
            DiskEntry entry;
            entry.url = root.path() + QStringLiteral("/Documents/entry-%1").arg(i);
            entry.isDirectory = i % 3 == 0;
            if (entry.isDirectory)
                QDir().mkpath(entry.url);
            else
                QFile(entry.url).open(QIODevice::WriteOnly);
            entry.identity = FileIdentity::read(entry.url);
            entry.name = QStringLiteral("entry-%1").arg(i);
            entry.bytes = std::int64_t(kEntries - i) * 4096;
            report.entries.append(entry);
        }
        workspace.analysis.set(report);
        QCoreApplication::processEvents();
    }

    QScrollBar* scrollBar() const { return window->findChild<QScrollArea*>(QStringLiteral("scrollingPage"))->verticalScrollBar(); }

    // One frame: events handled and the whole window painted.
    void paint(QImage& image) {
        QCoreApplication::processEvents();
        QPainter painter(&image);
        window->render(&painter);
    }
};

void analyzeListScroll(benchmark::State& state) {
    // Kept to the end of the process: the window must not outlive the application object.
    static Scene& scene = *new Scene;
    QImage image(scene.window->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = scene.scrollBar();
    double worst = 0;
    std::vector<double> times;
    for (auto _ : state) {
        bar->setValue(0);
        scene.paint(image);
        QElapsedTimer timer;
        while (bar->value() < bar->maximum()) {
            timer.start();
            bar->setValue(bar->value() + bar->pageStep() * 9 / 10);
            scene.paint(image);
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        // A check box in view, toggled: the rows in view take their state again.
        bool toggled = false;
        auto* page = scene.window->findChild<AnalyzePage*>();
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->isEnabled() && button->accessibleName().startsWith(QStringLiteral("Select "))) {
                timer.start();
                button->click();
                scene.paint(image);
                times.push_back(timer.nsecsElapsed() / 1e6);
                toggled = true;
                break;
            }
        }
        if (!toggled) state.SkipWithError("no check box in view to toggle");
    }
    for (const double time : times) worst = std::max(worst, time);
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    state.counters["frames"] = double(times.size());
    state.counters["worst_frame_ms"] = worst;
    state.counters["median_frame_ms"] = sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
}

}  // namespace

BENCHMARK(analyzeListScroll)->Iterations(1)->Unit(benchmark::kMillisecond);
