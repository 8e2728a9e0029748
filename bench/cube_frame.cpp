// One frame of the stage's cube as the timer draws it: the scene ticked a
// thirtieth of a second on, the pose rasterised, the frame painted into an
// image at the scale of the stage in a window of the default size. The stage
// draws at most 30 frames a second; a frame must stay far inside 1/30 s.
//
// bandFrame paints the whole pixel band under its sparkles once a frame:
// smooth:1 as antialiased paths, one per row, smooth:0 from the cached
// pattern image. stageFrame is a whole stage in the offscreen window,
// working: one frame ticked and the repaint it asks for, which covers only
// the changed cells and the cube (QT_SCALE_FACTOR=2 runs it at two device
// pixels per point).

#include "design/kestrin_band.h"
#include "design/kestrin_cube.h"
#include "design/kestrin_cube_cells.h"
#include "design/kestrin_scene.h"
#include "design/kestrin_stage.h"
#include "design/kestrin_stage_geometry.h"
#include "design/kestrin_tokens.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// The default window is 1200 by 772; its hero gives the stage half the height.
const KestrinStageGeometry& stage() {
    static const KestrinStageGeometry geometry = KestrinStageGeometry::of(1200, 386);
    return geometry;
}

void cubeFrame(benchmark::State& state) {
    const bool done = state.range(0) != 0;
    double now = 1000;
    KestrinScene scene(false, [&now] { return now; }, KestrinRandom::seeded(5));
    scene.layout(stage().columns, 0, stage().tipColumn);
    // Past the landing (done) or well into the turns and sparkles (working).
    for (int n = 0; n < 30 * 5; ++n) {
        now += 1.0 / 30;
        scene.tick(now, !done, done);
    }
    QImage image(static_cast<int>(std::ceil(stage().cubeWidth)), static_cast<int>(std::ceil(stage().side)),
                 QImage::Format_ARGB32_Premultiplied);
    // Kept from frame to frame, as the stage's canvas keeps it.
    KestrinCube::CellPainter cells;

    for (auto _ : state) {
        now += 1.0 / 30;
        scene.tick(now, !done, done);
        const KestrinCube::Frame frame = KestrinCube::rasterize(scene.pose(now));
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(stage().scale, stage().scale);
        KestrinCube::draw(KestrinCube::prepare(frame), painter, cells);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void bandFrame(benchmark::State& state) {
    const bool smooth = state.range(0) != 0;
    double now = 1000;
    KestrinScene scene(false, [&now] { return now; }, KestrinRandom::seeded(5));
    scene.layout(stage().columns, 0, stage().tipColumn);
    for (int n = 0; n < 30 * 5; ++n) {
        now += 1.0 / 30;
        scene.tick(now, true, false);
    }
    const int columns = scene.state().visibleColumns;
    QImage image(columns * KestrinBand::cell, KestrinBand::height, QImage::Format_ARGB32_Premultiplied);
    KestrinBand band;

    for (auto _ : state) {
        now += 1.0 / 30;
        scene.tick(now, true, false);
        const std::vector<KestrinScene::Mix> mixes = scene.activeMixes(now);
        image.fill(Qt::white);
        QPainter painter(&image);
        if (smooth) {
            // The band as it was painted before its pattern was cached.
            KestrinBand::paintPatternSmooth(painter, columns, 0);
            painter.setRenderHint(QPainter::Antialiasing, true);
            for (const KestrinScene::Mix& mix : mixes) {
                const QRect square = KestrinBand::cellRect(mix.cell, columns);
                if (square.isEmpty()) continue;
                const bool onBlue = KestrinScene::blue(mix.cell / columns, mix.cell % columns);
                painter.fillRect(QRectF(square), Kestrin::withOpacity(onBlue ? Kestrin::paper() : Kestrin::blue(), mix.mix));
            }
        } else {
            band.paint(painter, 0, columns, 0, mixes, Kestrin::paper());
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void stageFrame(benchmark::State& state) {
    double now = 1000;
    KestrinStage::Options options;
    options.clock = [&now] { return now; };
    options.random = KestrinRandom::seeded(5);
    options.reduceMotion = false;
    QWidget window;
    auto* stage = new KestrinStage(QStringLiteral("Analyze"), QStringLiteral("Every folder measured, largest first."),
                                   true, false, nullptr, options, &window);
    stage->setPanelHeight(386);
    stage->setGeometry(0, 0, 1200, 386 + KestrinStage::bandHeight);
    window.resize(1200, 386 + KestrinStage::bandHeight);
    window.show();
    // The stage draws only once its window is exposed.
    QApplication::processEvents();
    for (int n = 0; n < 30 * 5; ++n) {
        now += 1.0 / 30;
        stage->advanceFrame();
    }
    QApplication::processEvents();
    if (stage->frameTime() != now) state.SkipWithError("the stage's window was not exposed");

    for (auto _ : state) {
        now += 1.0 / 30;
        stage->advanceFrame();
        QApplication::processEvents();
    }
}

}  // namespace

BENCHMARK(bandFrame)
    ->ArgName("smooth")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK(stageFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK(cubeFrame)
    ->ArgName("done")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
