/*
 * Runs the sparkles of the pixel band: a fixed bit pattern gives each row a weight, ambient and
 * impact draws turn free cells into timed pulses, and activeMixes turns the pulses live at one
 * moment into mix strengths. A cell enters and leaves busy together with its pulse, so it holds
 * one sparkle at a time. Within a tick hit comes before step, which starts the owed pulses and
 * then drops the ended ones.
 */
#include "design/kestrin_scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The band's pattern, one row of 30 hexadecimal digits (120 columns, most
// significant bit leftmost) per band row: solid at the top, dissolving into
// the page at the bottom.
constexpr std::array<const char*, KestrinScene::bandRows> rows{
    "ffffffffffffffffffffffffffffff", "ffffffffffffffffffffffffffffff", "edf7fffefe5effffffaeffdffffefb",
    "967a7e5ffbe97b2ffb0ffffeffd9f1", "8831b5de7ddb2f8dfe132cf9ffa7d4", "080c8437e38d1adf202791a1868619",
    "8f42394210c2059f146db015892a16", "c103401c0140102ab4000611a0010c", "005800202408f53000b0290000028b",
    "350000000040008505300001400800", "800000000006287000000000024140", "210000000000001000800000000080",
    "000008000000008040000040000000", "000000000000000000000000000001", "000000000000000000000000000000",
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

}  // namespace

bool KestrinScene::blue(int row, int column) {
    if (row < 0 || row >= bandRows) return false;
    int c = column % patternColumns;
    // A C++ remainder keeps the sign of the column, so -1 becomes -1 + 120 = 119.
    if (c < 0) c += patternColumns;
    const int digit = hexDigit(rows[static_cast<std::size_t>(row)][c / 4]);
    // The leftmost column of a digit is its high bit: column 6 reads digit 1, shifted right by 1.
    return ((digit >> (3 - c % 4)) & 1) != 0;
}

const std::array<double, KestrinScene::bandRows>& KestrinScene::weights() {
    static const std::array<double, bandRows> table = [] {
        std::array<double, bandRows> values{};
        for (int row = 0; row < bandRows; ++row) {
            int set = 0;
            for (int column = 0; column < patternColumns; ++column) set += blue(row, column) ? 1 : 0;
            const double x = set / 120.0;
            // A half-filled row peaks at 1.06, while a full or empty one keeps 0.06 and so can
            // still sparkle.
            values[static_cast<std::size_t>(row)] = ((x * 4) * (1 - x)) + 0.06;
        }
        return values;
    }();
    return table;
}

void KestrinScene::layout(int columns, int firstColumn, double tipColumn) {
    State& s = state_;
    if (columns == s.visibleColumns && firstColumn == s.firstColumn) {
        s.tipColumn = tipColumn;
        return;
    }
    s.visibleColumns = columns;
    s.firstColumn = firstColumn;
    s.tipColumn = tipColumn;
    // Sparkles are numbered by the old width; they would land in wrong cells.
    s.pulses.clear();
    s.busy.clear();
}

void KestrinScene::step(double now, double dt) {
    State& s = state_;
    const double n = s.visibleColumns * bandRows;
    // With 120 columns and energy 0.35, 1800 x 0.0175 / 0.8 is about 39 a second; a 0.1 s step
    // adds 3.9, so from zero three start and 0.9 carries over.
    s.owed += (dt * (n * (s.energy * peakShare))) / pulseSpan;
    while (s.owed >= 1) {
        s.owed -= 1;
        startPulse(now);
    }
    std::erase_if(s.pulses, [&](const Pulse& pulse) {
        if (!(now >= pulse.start + pulse.span)) return false;
        s.busy.erase(pulse.cell);
        return true;
    });
}

// Six tries at a free cell, each accepted in proportion to its row's weight.
void KestrinScene::startPulse(double now) {
    State& s = state_;
    if (s.visibleColumns < 1) return;
    const auto& rowWeights = weights();
    const double top = *std::max_element(rowWeights.begin(), rowWeights.end());
    const int n = s.visibleColumns * bandRows;
    for (int attempt = 0; attempt < 6; ++attempt) {
        const auto cell = static_cast<int>(random_.below(static_cast<std::uint64_t>(std::max(n, 1))));
        const int row = cell / s.visibleColumns;
        if (s.busy.contains(cell)) continue;
        // A row with half the top weight keeps about half its tries. If all six fail the sparkle
        // is dropped, since step has already taken it off owed.
        if (random_.halfOpen(0, top) > rowWeights[static_cast<std::size_t>(row)]) continue;
        s.busy.insert(cell);
        s.pulses.push_back({cell, now, pulseSpan * random_.closed(0.8, 1.2)});
        return;
    }
}

// A ring of sparkles spreading from the cell under the cube's tip.
void KestrinScene::hit(double now, double strength) {
    State& s = state_;
    if (s.visibleColumns < 1) return;
    const double reach = impactReach * strength;
    const int n = s.visibleColumns * bandRows;
    for (int i = 0; i < n; ++i) {
        if (s.busy.contains(i)) continue;
        const int column = i % s.visibleColumns;
        const int row = i / s.visibleColumns;
        const double d = std::hypot(column - s.tipColumn, row - tipRow);
        if (!(reach >= d)) continue;
        // The chance falls from 0.85 at the tip to 0 at the reach, which is 30 cells on landing
        // and 9 after a slam.
        if (!(random_.halfOpen(0, 1) <= (1 - d / reach) * impactDensity)) continue;
        s.busy.insert(i);
        // The start is delayed by distance, 0.21 s at 15 cells, which makes the ring spread;
        // activeMixes passes over the pulse until then.
        s.pulses.push_back({i, now + d * impactRing, impactPulse * random_.closed(0.8, 1.2)});
    }
}

std::vector<KestrinScene::Mix> KestrinScene::activeMixes(double t) const {
    std::vector<Mix> mixes;
    for (const Pulse& pulse : state_.pulses) {
        const double a = (t - pulse.start) / pulse.span;
        if (!(a >= 0 && a < 1)) continue;
        const double wave = std::sin(a * std::numbers::pi);
        // The squared sine leaves 0 and returns to it smoothly, reaching 1 at half the span.
        mixes.push_back({pulse.cell, wave * wave});
    }
    return mixes;
}
