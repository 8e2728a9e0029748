/*
 * Works out how the cube stands at a given progress and projects its three layers to flat faces,
 * edges and lines. pose() or idlePose() sets the turns and lifts, and buildLayers() turns, tilts
 * and projects each layer by them. origin() measures the starting pose and must not depend on
 * tip() or layer(), which both call it. origin() and tip() work out their value on first use and
 * keep it.
 */
#include "design/kestrin_cube.h"
#include "design/kestrin_cube_internal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The arithmetic below keeps one evaluation order throughout (multiply before
// divide, sums left to right): the reference points and the cell counts the
// rasteriser produces are checked to the last bit, and a reordered product
// moves a sample across an edge.

namespace KestrinCube {

namespace {

using detail::Tilt;
using detail::unit;
using detail::Vec3;

constexpr double pi = std::numbers::pi;

// Direction towards the viewer; decides which faces are seen.
constexpr Vec3 camera{1, 0.8571428571428571, 1};

// (a, b) pairs: a corner stands at model x = b, z = a before turning.
constexpr std::array<std::array<double, 2>, 4> corners{{{-1.5, -1.5}, {1.5, -1.5}, {1.5, 1.5}, {-1.5, 1.5}}};

// (x, z) pairs.
constexpr std::array<std::array<double, 2>, 4> sideNormals{{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};

// One ulp below sqrt(0.5): the value the poses were tuned with.
constexpr double tiltAxisComponent = 0.7071067811865475;
// The tilt turns about the middle of the cube's height when nothing is lifted: three layers of
// height 1 stand from 0 to 3.
constexpr Vec3 tiltPivot{0, 1.5, 0};

constexpr double pointsPerUnit = 56;
// Height 1 rises 56 * 7/6, about 65.3 points. The camera's y is the inverse, 6/7, so a step of (1,
// 6/7, 1) projects to no movement: 56 down and 56 up. Change one alone and the faces judged
// visible no longer match the projection.
constexpr double heightStretch = 1.1666666666666667;

constexpr std::array<double, 2> topDividers{-0.5, 0.5};

// The idle sway, bottom layer first: seconds per swing, starting phase in radians, greatest turn
// in degrees and greatest lift in layer heights. The bottom layer's lift is 0, so it only turns.
constexpr std::array<double, 3> idleSeconds{5.2, 6.9, 4.3};
constexpr std::array<double, 3> idlePhase{0.0, 2.1, 4.4};
constexpr std::array<double, 3> idleTurn{7, 13, 17};
constexpr std::array<double, 3> idleRise{0, 0.05, 0.09};

// Just above zero, so that rounding does not let in a face seen edge on.
constexpr double visibleAbove = 0.000001;

double ramp(double q, double a, double b) {
    const double d = b - a;
    return unit((q - a) / d);
}

// Smoothstep, flat at both ends, so a movement starts and stops gently: 0.25 gives 2.5 * 0.0625 =
// 0.15625.
double ease(double u) { return (3 - (u + u)) * (u * u); }

double out(double u) { return 1 - ease(u); }

double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Turning, tilting and projecting the points of one layer.
class Placement {
public:
    // With no pitch, points skip the tilt, so the trip to the pivot and back cannot round them.
    Placement(double twist, double pitch, double originX, double originY)
        : tilted_(pitch != 0), tilt_(detail::tiltAxis(pitch)), originX_(originX), originY_(originY) {
        // Degrees to radians with the sign turned, so that a positive twist goes clockwise seen
        // from above.
        const double theta = twist * (-pi) / 180;
        sine_ = std::sin(theta);
        cosine_ = std::cos(theta);
    }

    // A corner of the table, turned, at height y, tilted.
    Vec3 corner(std::size_t index, double y) const {
        const double a = corners[index][0];
        const double b = corners[index][1];
        return tilted({sine_ * a + cosine_ * b, y, a * cosine_ - b * sine_});
    }

    // A model position given as (x, z), turned, at height y, tilted.
    Vec3 direct(double x, double z, double y) const {
        return tilted({cosine_ * x + sine_ * z, y, cosine_ * z - sine_ * x});
    }

    // A side normal turned and always passed through the tilt.
    Vec3 normal(double x, double z) const {
        // A direction has no place, so the pivot is left out; at pitch 0 the tilt changes nothing.
        return tilt_.apply({cosine_ * x + sine_ * z, 0, cosine_ * z - sine_ * x});
    }

    // Screen y grows downwards. The point (1.5, 1, 1.5) lands at the origin's x and 84 - 65.3 =
    // 18.7 points below it.
    QPointF project(const Vec3& p) const {
        return {(p.x - p.z) * pointsPerUnit + originX_,
                ((p.x + p.z) * 0.5) * pointsPerUnit - (p.y * pointsPerUnit) * heightStretch + originY_};
    }

private:
    Vec3 tilted(const Vec3& p) const {
        if (!tilted_) return p;
        const Vec3 r = tilt_.apply({p.x - tiltPivot.x, p.y - tiltPivot.y, p.z - tiltPivot.z});
        return {r.x + tiltPivot.x, r.y + tiltPivot.y, r.z + tiltPivot.z};
    }

    bool tilted_;
    Tilt tilt_;
    double originX_;
    double originY_;
    double sine_ = 0;
    double cosine_ = 1;
};

// Newell's method over the closed ring of the quad.
Vec3 newellNormal(const std::array<Vec3, 4>& quad) {
    // Left unscaled: its length is twice the quad's area, 6 for a side of 3 by 1. It points
    // outwards for the corner order buildLayer() uses.
    Vec3 n;
    for (std::size_t i = 0; i < quad.size(); ++i) {
        const Vec3& u = quad[i];
        const Vec3& v = quad[(i + 1) % quad.size()];
        n.x += (u.z + v.z) * (u.y - v.y);
        n.y += (u.x + v.x) * (u.z - v.z);
        n.z += (u.y + v.y) * (u.x - v.x);
    }
    return n;
}

// The top face goes in first, then the visible sides. The edges are what the silhouette is cut
// from; the lines add the dividers between cells to them.
Layer buildLayer(const Pose& pose, int index, double originX, double originY) {
    const auto i = static_cast<std::size_t>(index);
    const Placement place(pose.twist[i], pose.pitch, originX, originY);
    const double bottom = index + pose.rise[i];
    const double top = bottom + 1;

    Layer layer;
    // Opposite sides never both face the viewer, so there are at most 3 faces, 4 + 2 * 3 edges and
    // 10 + 4 + 2 * 2 lines.
    layer.faces.reserve(3);
    layer.edges.reserve(10);
    layer.lines.reserve(18);

    Face topFace;
    topFace.tone = 0;
    for (std::size_t n = 0; n < corners.size(); ++n) topFace.points[n] = place.project(place.corner(n, top));
    layer.faces.push_back(topFace);
    for (std::size_t n = 0; n < 4; ++n) layer.edges.push_back({topFace.points[n], topFace.points[(n + 1) % 4]});

    for (std::size_t n = 0; n < corners.size(); ++n) {
        const std::size_t next = (n + 1) % corners.size();
        const std::array<Vec3, 4> quad{place.corner(n, bottom), place.corner(next, bottom), place.corner(next, top),
                                       place.corner(n, top)};
        const Vec3 normal = newellNormal(quad);
        // Negated so that a normal that is not a number is skipped as well.
        if (!(dot(camera, normal) > visibleAbove)) continue;
        Face side;
        for (std::size_t k = 0; k < 4; ++k) side.points[k] = place.project(quad[k]);
        // Untwisted, the side at x = 1.5 has the normal (6, 0, 0) and takes tone 2; the one at z =
        // 1.5 has (0, 0, 6) and takes tone 1.
        side.tone = normal.x > normal.z ? 2 : 1;
        layer.faces.push_back(side);
        // The top edge is already part of the top ring.
        layer.edges.push_back({side.points[0], side.points[1]});
        layer.edges.push_back({side.points[1], side.points[2]});
        layer.edges.push_back({side.points[3], side.points[0]});
    }

    layer.lines = layer.edges;

    // Only the uppermost layer has its top divided, into nine squares.
    if (index == 2) {
        for (const double g : topDividers) {
            layer.lines.push_back({place.project(place.direct(g, -1.5, top)), place.project(place.direct(g, 1.5, top))});
            layer.lines.push_back({place.project(place.direct(-1.5, g, top)), place.project(place.direct(1.5, g, top))});
        }
    }

    // Repeats the visibility test on unit normals, so that hidden sides get no dividers.
    for (const auto& [nx, nz] : sideNormals) {
        if (!(dot(camera, place.normal(nx, nz)) > visibleAbove)) continue;
        const auto upright = [&](double x, double z) {
            return Segment{place.project(place.direct(x, z, bottom)), place.project(place.direct(x, z, top))};
        };
        if (nx != 0) {
            layer.lines.push_back(upright(1.5 * nx, -0.5));
            layer.lines.push_back(upright(1.5 * nx, 0.5));
        } else {
            layer.lines.push_back(upright(-0.5, 1.5 * nz));
            layer.lines.push_back(upright(0.5, 1.5 * nz));
        }
    }
    return layer;
}

}  // namespace

namespace detail {

double unit(double value) {
    if (std::isnan(value)) return 1;
    return std::clamp(value, 0.0, 1.0);
}

// Rodrigues' rotation formula. The axis k is level and runs straight across the screen, so a
// positive pitch tips the cube's top towards the viewer.
Vec3 Tilt::apply(const Vec3& v) const {
    constexpr Vec3 k{tiltAxisComponent, 0, -tiltAxisComponent};
    const Vec3 cross{k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x};
    const double along = dot(k, v);
    const double fade = 1 - cosine;
    return {v.x * cosine + cross.x * sine + k.x * along * fade, v.y * cosine + cross.y * sine + k.y * along * fade,
            v.z * cosine + cross.z * sine + k.z * along * fade};
}

Tilt tiltAxis(double pitch) {
    const double p = pitch * pi / 180;
    return {std::cos(p), std::sin(p)};
}

std::array<Layer, 3> buildLayers(const Pose& pose, double originX, double originY) {
    return {buildLayer(pose, 0, originX, originY), buildLayer(pose, 1, originX, originY),
            buildLayer(pose, 2, originX, originY)};
}

std::vector<Segment> ring(std::span<const QPointF> points) {
    std::vector<Segment> chain;
    chain.reserve(points.size());
    for (std::size_t n = 0; n < points.size(); ++n) chain.push_back({points[n], points[(n + 1) % points.size()]});
    return chain;
}

bool contains(const std::array<QPointF, 4>& polygon, QPointF point) {
    const double px = point.x();
    const double py = point.y();
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const QPointF& m = polygon[j];
        const QPointF& o = polygon[i];
        // Counts the edges crossed to the right of the point. The half-open test on y counts a
        // corner shared by two edges correctly and skips level edges, so the division never meets
        // a zero.
        if ((py < m.y()) != (py < o.y()) && px < (py - o.y()) * (m.x() - o.x()) / (m.y() - o.y()) + o.x()) {
            inside = !inside;
        }
    }
    return inside;
}

}  // namespace detail

Pose pose(double progress) {
    const double q = progress;
    Pose p;
    // Each layer unwinds in its own stretch of the progress, the lowest first; from 0.96 on all
    // three stand straight.
    p.twist = {10 * out(ramp(q, 0, 0.44)), -27 * out(ramp(q, 0.12, 0.70)), 36 * out(ramp(q, 0.3, 0.96))};
    p.rise = {0, 0.32 * out(ramp(q, 0.16, 0.74)), 0.66 * out(ramp(q, 0.3, 0.96))};
    // Follows the progress unclamped, from 0.56 at 0 to about 1.17 at 1.
    p.reveal = q * 0.6099999999999999 + 0.56;
    p.pitch = 0;
    return p;
}

Pose idlePose(double progress, double time) {
    Pose p = pose(progress);
    const double a = unit(progress / 0.96);
    // Fades the sway as the cube closes: full at progress 0, half at 0.48, gone from 0.96 on.
    const double w = 1 - (a * a) * (3 - (a + a));
    for (std::size_t k = 0; k < 3; ++k) {
        const double e = std::sin((time / idleSeconds[k]) * pi * 2 + idlePhase[k]) * w;
        p.twist[k] += idleTurn[k] * e;
        p.rise[k] += e * idleRise[k];
    }
    return p;
}

QPointF origin() {
    static const QPointF value = [] {
        // Measured around a zero origin, since calling origin() here would re-enter its own
        // initialisation.
        const auto layers = detail::buildLayers(pose(0), 0, 0);
        double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
        for (const Layer& layer : layers) {
            for (const Face& face : layer.faces) {
                for (const QPointF& p : face.points) {
                    minX = std::min(minX, p.x());
                    maxX = std::max(maxX, p.x());
                    minY = std::min(minY, p.y());
                    maxY = std::max(maxY, p.y());
                }
            }
        }
        // std::round takes halves away from zero, which the cell grid was laid with.
        return QPointF(8 * std::round((((minX - maxX) + areaWidth) * 0.5 - minX) * 0.125),
                       8 * std::round((((minY - maxY) + areaHeight) * 0.5 - minY) * 0.125));
    }();
    return value;
}

QPointF tip() {
    static const QPointF value = [] {
        const QPointF o = origin();
        const auto layers = detail::buildLayers(pose(1), o.x(), o.y());
        std::optional<QPointF> lowest;
        for (const Layer& layer : layers) {
            for (const Face& face : layer.faces) {
                for (const QPointF& p : face.points) {
                    // The greatest y is lowest on the screen. In the closed cube that is the front
                    // bottom corner, 84 points below the origin.
                    if (!lowest || p.y() > lowest->y()) lowest = p;
                }
            }
        }
        return lowest.value_or(QPointF());
    }();
    return value;
}

std::optional<LayerHit> layer(QPointF at, const Pose& pose) {
    const QPointF o = origin();
    const auto layers = detail::buildLayers(pose, o.x(), o.y());
    // Later layers are drawn over earlier ones, so the search runs from the last one back and the
    // first hit is the layer seen. A point beside the cube gives no value.
    for (int index = 2; index >= 0; --index) {
        const auto& faces = layers[static_cast<std::size_t>(index)].faces;
        for (auto face = faces.rbegin(); face != faces.rend(); ++face) {
            if (detail::contains(face->points, at)) return LayerHit{index, face->tone == 0};
        }
    }
    return std::nullopt;
}

}  // namespace KestrinCube
