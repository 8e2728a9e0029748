/*
 * Derives the cube's placement and the band's columns from the panel's size; position and width
 * follow from one scale, so the cube keeps its proportions.
 */
#include "design/kestrin_stage_geometry.h"

#include "design/kestrin_cube.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double largestSide = 380;
constexpr double cell = 8;

}  // namespace

KestrinStageGeometry KestrinStageGeometry::of(double width, double panelHeight) {
    KestrinStageGeometry g;
    g.side = std::min(0.8 * panelHeight, largestSide);
    // The side is the area's height: the scale follows the 420-point height.
    g.scale = g.side / KestrinCube::areaHeight;
    g.cubeWidth = KestrinCube::areaWidth * g.scale;
    g.cubeX = -0.5 * g.cubeWidth + 0.74 * width;
    g.cubeY = (12 + panelHeight) - KestrinCube::tip().y() * g.scale;
    // A width of 100 gives ceil(12.5) + 1 = 14 columns.
    g.columns = static_cast<int>(std::ceil(width / cell)) + 1;
    g.tipColumn = (g.cubeX + g.scale * KestrinCube::tip().x()) / cell;
    return g;
}
