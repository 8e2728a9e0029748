#pragma once

// The cube's inner steps, shared between its source files and open to its
// tests; no view reaches for them.

#include "design/kestrin_cube.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace KestrinCube::detail {

struct Vec3 {
    double x = 0;
    double y = 0;
    double z = 0;
};

// A progress clamped to 0...1; one that is not a number counts as complete,
// so the cube never draws from garbage (std::clamp hands NaN straight back).
double unit(double value);

// Rotation of 3-D vectors about the fixed tilt axis.
struct Tilt {
    double cosine = 1;
    double sine = 0;
    Vec3 apply(const Vec3& v) const;
};

Tilt tiltAxis(double pitch);

// The three layers of a pose, bottom first, projected with the given origin.
std::array<Layer, 3> buildLayers(const Pose& pose, double originX, double originY);

// The closed chain of a polygon.
std::vector<Segment> ring(std::span<const QPointF> points);

// Even-odd crossing test, walking the edges from (last, first) onwards.
bool contains(const std::array<QPointF, 4>& polygon, QPointF point);

// The pieces of the layers' edges that lie on the silhouette.
std::vector<Segment> outline(const std::array<Layer, 3>& layers);

struct CellHits {
    std::array<std::int8_t, cellCount> owner;  // layer seen at each cell, -1 for none
    std::array<std::int8_t, cellCount> tone;   // tone of that face, 0 where none
};

CellHits hitCells(const std::array<Layer, 3>& layers);

}  // namespace KestrinCube::detail
