// The main of the benchmarks that put pages in a window: an offscreen
// display unless another is named, the app's own fonts and style, as the
// window has them, then every benchmark of the executable.

#include "design/kestrin_fonts.h"
#include "design/kestrin_style.h"

#include <QApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Kestrin::registerFonts();
    Kestrin::installStyle();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
