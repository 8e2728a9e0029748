#include "design/kestrin_cube.h"
#include "design/kestrin_cube_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>

namespace KestrinCube {

namespace {

using detail::unit;

// Sample points sit just off the cell centres so that none falls exactly on
// a polygon edge.
double sampleX(int column) { return 8 * column + 4 + 4 + 0.01; }
double sampleY(int row) { return 8 * row + 4 + 0.013; }

double walkValue(double x, double y) { return x / areaWidth + (areaHeight - y) / areaHeight; }

struct Bounded {
    const Face* face = nullptr;
    int layer = 0;
    double minX = 0;
    double maxX = 0;
    double minY = 0;
    double maxY = 0;
};

std::vector<Bounded> boundedFaces(const std::array<Layer, 3>& layers) {
    std::vector<Bounded> faces;
    faces.reserve(9);
    for (std::size_t index = 0; index < layers.size(); ++index) {
        for (const Face& face : layers[index].faces) {
            Bounded b{&face, static_cast<int>(index), face.points[0].x(), face.points[0].x(), face.points[0].y(),
                      face.points[0].y()};
            for (const QPointF& p : face.points) {
                b.minX = std::min(b.minX, p.x());
                b.maxX = std::max(b.maxX, p.x());
                b.minY = std::min(b.minY, p.y());
                b.maxY = std::max(b.maxY, p.y());
            }
            faces.push_back(b);
        }
    }
    return faces;
}

// One face cut by the horizontal line of a row of samples: where its edges
// cross the line, computed as the crossing test computes them, so that a
// sample is inside exactly when that test says so, without repeating the
// division for every cell of the row.
struct RowCrossings {
    const Bounded* face = nullptr;
    std::array<double, 4> xs{};
    int count = 0;

    static RowCrossings of(const Bounded& bounded, double y) {
        RowCrossings result;
        result.face = &bounded;
        const auto& polygon = bounded.face->points;
        for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
            const QPointF& m = polygon[j];
            const QPointF& o = polygon[i];
            if ((y < m.y()) != (y < o.y())) {
                result.xs[static_cast<std::size_t>(result.count++)] = (y - o.y()) * (m.x() - o.x()) / (m.y() - o.y()) + o.x();
            }
        }
        return result;
    }

    bool holds(double x) const {
        if (x < face->minX || x > face->maxX) return false;
        bool inside = false;
        for (int k = 0; k < count; ++k) {
            if (x < xs[static_cast<std::size_t>(k)]) inside = !inside;
        }
        return inside;
    }

    // The run of grid columns whose samples are held, first to last (first
    // > last when none is). With two crossings, and a row of a convex face
    // has two or none, the held samples are those from the nearer crossing
    // up to the farther one, within the face's box: one run. Its ends are
    // estimated, then settled with holds() itself, so they are the columns
    // it would pick one by one.
    std::pair<int, int> heldRun() const {
        const double from = std::max(std::min(xs[0], xs[1]), face->minX);
        const double to = std::min(std::max(xs[0], xs[1]), face->maxX);
        if (!(from <= to)) return {1, 0};
        const auto estimate = [](double x) {
            return static_cast<int>(std::clamp(std::floor((x - sampleX(0)) / 8), 0.0, gridColumns - 1.0));
        };
        const auto held = [this](int column) { return column >= 0 && column < gridColumns && holds(sampleX(column)); };
        int first = estimate(from);
        // The estimate falls on the first held column or just before it.
        for (int step = 0; step < 3 && !held(first); ++step) ++first;
        if (!held(first)) return {1, 0};
        while (held(first - 1)) --first;
        int last = std::max(first, estimate(to));
        while (last > first && !held(last)) --last;
        while (held(last + 1)) ++last;
        return {first, last};
    }
};

// The faces cut by the two lines through a row's cell corners, 0.6 points
// in from the cells' top and bottom: a corner is inside a face exactly when
// the crossing test says so. Made when a cell of the row first asks, since
// only cells near a line do.
class CornerLines {
public:
    explicit CornerLines(const std::vector<Bounded>& faces) : faces_(faces) {
        for (auto& line : lines_) line.reserve(faces.size());
    }

    // Whether all four corners of the cell in `row` whose left edge is at
    // x, 0.6 points in, lie inside some face.
    bool inside(int row, double x) {
        if (row != row_) {
            row_ = row;
            const double y = 8 * row;
            const std::array<double, 2> ys{y + 0.6, y + 7.4};
            for (std::size_t k = 0; k < ys.size(); ++k) {
                lines_[k].clear();
                for (const Bounded& face : faces_) {
                    if (face.minY <= ys[k] && ys[k] <= face.maxY) lines_[k].push_back(RowCrossings::of(face, ys[k]));
                }
            }
        }
        return any(lines_[0], x + 0.6) && any(lines_[0], x + 7.4) && any(lines_[1], x + 0.6) && any(lines_[1], x + 7.4);
    }

private:
    static bool any(const std::vector<RowCrossings>& line, double x) {
        return std::any_of(line.begin(), line.end(), [x](const RowCrossings& face) { return face.holds(x); });
    }

    const std::vector<Bounded>& faces_;
    std::array<std::vector<RowCrossings>, 2> lines_;
    int row_ = -1;
};

// Only distances below these decide anything about a cell.
constexpr double gapReach = 4.96;
constexpr double edgeReach = 8;

// A line segment ready for distance queries, with its box widened by the
// farthest distance that matters.
struct Reach {
    double ax = 0;
    double ay = 0;
    double dx = 0;
    double dy = 0;
    double length = 0;  // squared
    double minX = 0;
    double maxX = 0;
    double minY = 0;
    double maxY = 0;
    std::size_t layer = 0;

    Reach(const Segment& segment, std::size_t owner)
        : ax(segment.a.x()),
          ay(segment.a.y()),
          dx(segment.b.x() - segment.a.x()),
          dy(segment.b.y() - segment.a.y()),
          length(dx * dx + dy * dy),
          minX(std::min(segment.a.x(), segment.b.x()) - edgeReach),
          maxX(std::max(segment.a.x(), segment.b.x()) + edgeReach),
          minY(std::min(segment.a.y(), segment.b.y()) - edgeReach),
          maxY(std::max(segment.a.y(), segment.b.y()) + edgeReach),
          layer(owner) {}
};

// The distance from (sx, sy) to the nearest segment among `near`, as far as
// the two reaches tell it apart: 0 well inside the gap reach, infinity well
// beyond the edge reach or when no segment lies within reach, else exact. A
// segment whose widened box misses the point is farther than any distance
// that matters. Squared lengths pick the nearest (the first of equals); its
// distance is then taken with hypot, as for a single segment.
double nearestDistance(double sx, double sy, std::span<const Reach> near) {
    // Only the comparisons with the two reaches matter. Far from both, the
    // squared length already decides them (its rounding is a few parts in
    // 10^16; the margin is a part in 10^9), so hypot, a good share of the
    // frame, runs only near a reach, where its own rounding decides.
    constexpr double margin = 1e-9;
    constexpr double withinGap = gapReach * gapReach * (1 - margin);
    constexpr double beyondEdge = edgeReach * edgeReach * (1 + margin);
    double best = std::numeric_limits<double>::infinity();
    double bestX = 0;
    double bestY = 0;
    for (const Reach& r : near) {
        if (sx < r.minX || sx > r.maxX) continue;
        const double t =
            r.length > 0 ? std::clamp(((sx - r.ax) * r.dx + (sy - r.ay) * r.dy) / r.length, 0.0, 1.0) : 0.0;
        const double ex = sx - r.ax - r.dx * t;
        const double ey = sy - r.ay - r.dy * t;
        const double squared = ex * ex + ey * ey;
        // Well inside the gap reach the answer is 0 whatever comes after.
        if (squared < withinGap) return 0;
        if (squared < best) {
            best = squared;
            bestX = ex;
            bestY = ey;
        }
    }
    if (best > beyondEdge) return std::numeric_limits<double>::infinity();
    return std::hypot(bestX, bestY);
}

}  // namespace

const std::array<double, cellCount>& noise() {
    // Mulberry32 from a fixed seed, the seed itself hashed first: the same
    // texture on every start.
    static const std::array<double, cellCount> table = [] {
        std::array<double, cellCount> values{};
        for (std::uint32_t i = 0; i < cellCount; ++i) {
            const std::uint32_t s = 0x6D337772u + i * 0x6D2B79F5u;
            std::uint32_t t = (s ^ (s >> 15)) * (s | 1u);
            t = t ^ (t + (t ^ (t >> 7)) * (t | 61u));
            values[i] = static_cast<double>(t ^ (t >> 14)) / 4294967296.0;
        }
        return values;
    }();
    return table;
}

namespace detail {

CellHits hitCells(const std::array<Layer, 3>& layers) {
    CellHits hits;
    hits.owner.fill(-1);
    hits.tone.fill(0);
    const std::vector<Bounded> faces = boundedFaces(layers);
    std::vector<RowCrossings> crossings;
    crossings.reserve(faces.size());
    for (int row = 0; row < gridRows; ++row) {
        const double y = sampleY(row);
        // From the front face backwards: the first that holds the sample owns the cell.
        crossings.clear();
        for (auto face = faces.rbegin(); face != faces.rend(); ++face) {
            if (face->minY <= y && y <= face->maxY) crossings.push_back(RowCrossings::of(*face, y));
        }
        // Each face, front first, takes the samples it holds that no face in
        // front of it took.
        for (const RowCrossings& face : crossings) {
            const auto take = [&](int column) {
                const auto pos = static_cast<std::size_t>(row * gridColumns + column);
                if (hits.owner[pos] >= 0) return;
                hits.owner[pos] = static_cast<std::int8_t>(face.face->layer);
                hits.tone[pos] = static_cast<std::int8_t>(face.face->face->tone);
            };
            if (face.count == 2) {
                const auto [first, last] = face.heldRun();
                for (int column = first; column <= last; ++column) take(column);
            } else {
                for (int column = 0; column < gridColumns; ++column) {
                    if (face.holds(sampleX(column))) take(column);
                }
            }
        }
    }
    return hits;
}

}  // namespace detail

WalkRange walkRange() {
    static const WalkRange range = [] {
        const QPointF o = origin();
        const detail::CellHits hits = detail::hitCells(detail::buildLayers(pose(0), o.x(), o.y()));
        WalkRange r{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
        for (int pos = 0; pos < cellCount; ++pos) {
            if (hits.owner[static_cast<std::size_t>(pos)] < 0) continue;
            const double value = walkValue(8 * (pos % gridColumns) + 4, 8 * (pos / gridColumns));
            r.lowest = std::min(r.lowest, value);
            r.highest = std::max(r.highest, value);
        }
        return r;
    }();
    return range;
}

namespace {

// The reveal at which each cell is painted: its place along the walk from
// the bottom-left corner, frayed by the noise. It depends on the cell alone,
// so it is worked out once rather than with three divisions a cell a frame.
const std::array<double, cellCount>& revealThresholds() {
    static const std::array<double, cellCount> table = [] {
        std::array<double, cellCount> values{};
        const auto& texture = noise();
        const WalkRange range = walkRange();
        const double span = range.highest - range.lowest;
        for (int pos = 0; pos < cellCount; ++pos) {
            const double x = 8 * (pos % gridColumns) + 4;
            const double y = 8 * (pos / gridColumns);
            const double h = unit((walkValue(x, y) - range.lowest) / span);
            values[static_cast<std::size_t>(pos)] = unit((texture[static_cast<std::size_t>(pos)] - 0.5) * 0.14 + h);
        }
        return values;
    }();
    return table;
}

}  // namespace

// The painted part grows from the bottom-left corner of the cube towards
// the top-right as reveal rises; noise frays its front, whose cells are drawn
// hollow. Cells that a sticker line crosses stay open, and cells at the
// silhouette are kept only while they stay inside the faces.
Frame rasterize(const Pose& pose) {
    const QPointF o = origin();
    Frame frame;
    frame.layers = detail::buildLayers(pose, o.x(), o.y());
    const detail::CellHits hits = detail::hitCells(frame.layers);
    const std::vector<Bounded> faces = boundedFaces(frame.layers);
    const auto& thresholds = revealThresholds();

    // The lines of every layer; a cell of layer e is tested against those of
    // layers e and above.
    std::vector<Reach> reaches;
    std::array<bool, 3> hasLines{};
    for (std::size_t layer = 0; layer < frame.layers.size(); ++layer) {
        for (const Segment& line : frame.layers[layer].lines) reaches.emplace_back(line, layer);
    }
    for (std::size_t layer = 0; layer < frame.layers.size(); ++layer) {
        for (std::size_t above = layer; above < frame.layers.size(); ++above) {
            hasLines[layer] = hasLines[layer] || !frame.layers[above].lines.empty();
        }
    }
    // Per row, the segments within reach of it, in their first order, which
    // is by layer: a layer is tested against those from its own first one
    // on (its own and those in front).
    std::vector<Reach> near;
    near.reserve(reaches.size());
    std::array<std::size_t, 3> layerStart{};

    CornerLines corners(faces);

    const auto empty = [&](int pos) { return pos >= 0 && pos < cellCount && hits.owner[static_cast<std::size_t>(pos)] < 0; };

    for (int row = 0; row < gridRows; ++row) {
        const double rowY = 8 * row + 4 + 0.013;
        near.clear();
        for (const Reach& r : reaches) {
            if (rowY < r.minY || rowY > r.maxY) continue;
            near.push_back(r);
        }
        for (std::size_t layer = 0; layer < layerStart.size(); ++layer) {
            layerStart[layer] = static_cast<std::size_t>(
                std::find_if(near.begin(), near.end(), [layer](const Reach& r) { return r.layer >= layer; }) -
                near.begin());
        }
        for (int column = 0; column < gridColumns; ++column) {
            const int pos = gridColumns * row + column;
            const int e = hits.owner[static_cast<std::size_t>(pos)];
            if (e < 0) continue;
            const double m = thresholds[static_cast<std::size_t>(pos)];
            if (!(pose.reveal >= m)) continue;
            const double x = 8 * column + 4;
            const double y = 8 * row;

            const double sx = x + 4 + 0.01;
            const double sy = y + 4 + 0.013;
            // A cell is tested against the lines of its own layer and of every
            // layer in front of it.
            if (hasLines[static_cast<std::size_t>(e)]) {
                const double nearest =
                    nearestDistance(sx, sy, std::span<const Reach>(near).subspan(layerStart[static_cast<std::size_t>(e)]));
                // Flat numbering on purpose: the left and right neighbours wrap
                // across rows at the grid's border.
                const bool touchesBackground = empty(pos - 1) || empty(pos + 1) || empty(pos - gridColumns) ||
                                               empty(pos + gridColumns);
                if (nearest < gapReach && !touchesBackground) continue;
                if (nearest < edgeReach) {
                    if (!corners.inside(row, x)) continue;
                }
            }

            Layer& target = frame.layers[static_cast<std::size_t>(e)];
            if (m > pose.reveal - 0.15) {
                target.grid.emplace_back(x, y);
            } else {
                target.tones[static_cast<std::size_t>(hits.tone[static_cast<std::size_t>(pos)])].emplace_back(x, y);
            }
        }
    }
    frame.outline = detail::outline(frame.layers);
    return frame;
}

}  // namespace KestrinCube
