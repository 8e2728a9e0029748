// The treemap's layout of a large, heavy-tailed listing: 100,000 entries
// whose sizes follow a Pareto tail (a few huge items, a long tail of small
// ones), largest first as the Analyze page passes them, cut into the map's
// 1200 x 265 area. The map redoes its layout at every resize, so it must fit
// well inside one frame (16 ms).

#include "pages/analyze/disk_map.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

QList<DiskEntry> heavyTailed(int count, bool largestFirst) {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    QList<DiskEntry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        DiskEntry entry;
        entry.url = QStringLiteral("/home/u/big/%1").arg(i);
        entry.name = QString::number(i);
        // Pareto with shape 1.1 over a 4 KB minimum.
        entry.bytes = static_cast<std::int64_t>(4096.0 / std::pow(1.0 - uniform(random), 1.0 / 1.1));
        entries.append(entry);
    }
    if (largestFirst)
        std::sort(entries.begin(), entries.end(), [](const DiskEntry& a, const DiskEntry& b) { return a.bytes > b.bytes; });
    return entries;
}

void treemapLayout(benchmark::State& state) {
    const QList<DiskEntry> entries = heavyTailed(int(state.range(0)), state.range(1) != 0);
    const QRectF area(0, 0, 1200, 265);
    for (auto _ : state) {
        QList<DiskMap::Tile> tiles = DiskMap::layout(entries, area);
        benchmark::DoNotOptimize(tiles.data());
    }
    state.counters["entries"] = double(entries.size());
}

}  // namespace

BENCHMARK(treemapLayout)->Args({100000, 1})->Args({100000, 0})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
