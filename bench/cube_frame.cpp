// One frame of the stage's cube as the timer draws it: the scene ticked a
// thirtieth of a second on, the pose rasterised, the frame painted into an
// image at the scale of the stage in a window of the default size. The stage
// draws at most 30 frames a second; a frame must stay far inside 1/30 s.

#include "design/kestrin_cube.h"
#include "design/kestrin_scene.h"
#include "design/kestrin_stage_geometry.h"

#include <QGuiApplication>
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

    for (auto _ : state) {
        now += 1.0 / 30;
        scene.tick(now, !done, done);
        const KestrinCube::Frame frame = KestrinCube::rasterize(scene.pose(now));
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(stage().scale, stage().scale);
        KestrinCube::draw(frame, painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

}  // namespace

BENCHMARK(cubeFrame)
    ->ArgName("done")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
