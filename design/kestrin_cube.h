#pragma once

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <array>
#include <optional>
#include <vector>

class QPainter;

// The header cube: three horizontal layers of a pixel-art puzzle cube, posed,
// projected into a 372 by 420 point area (x right, y down) and rasterised onto
// 8-point cells. Pure functions over plain values; the tables they share are
// made once on first use and are safe to make from any thread.
namespace KestrinCube {

// The cube at one instant. Angles in degrees, rises in model units.
struct Pose {
    std::array<double, 3> twist{};  // per layer, bottom first, yaw already added in
    std::array<double, 3> rise{};   // lift of each layer above its resting height
    double reveal = 0;              // how much of the cube is painted as cells
    double pitch = 0;               // tilt towards or away from the viewer
    friend bool operator==(const Pose&, const Pose&) = default;
};

struct Segment {
    QPointF a;
    QPointF b;
};

// One projected face: 4 points in cube-area coordinates. Tone 0 is a layer's
// top, 1 and 2 its two kinds of side.
struct Face {
    std::array<QPointF, 4> points;
    int tone = 0;
};

struct Layer {
    std::vector<Face> faces;     // the top first, then each visible side
    std::vector<Segment> edges;  // the outer edges of the block that are seen
    std::vector<Segment> lines;  // edges, then the dividing lines of the 3 by 3 pattern
    std::vector<QPointF> grid;   // top-left corners of hollow cells (filled by rasterize)
    std::array<std::vector<QPointF>, 3> tones;  // top-left corners of filled cells, per tone
};

struct Frame {
    std::array<Layer, 3> layers;
    std::vector<Segment> outline;  // the silhouette of the whole drawing
};

struct LayerHit {
    int index = 0;
    bool top = false;
    friend bool operator==(const LayerHit&, const LayerHit&) = default;
};

inline constexpr double areaWidth = 372;
inline constexpr double areaHeight = 420;
inline constexpr int gridColumns = 47;
inline constexpr int gridRows = 53;
inline constexpr int cellCount = gridColumns * gridRows;

// The scripted pose of a solve progress, 0 scattered to 1 solved.
Pose pose(double progress);

// pose(progress) plus a slow sway that fades out as progress nears 0.96;
// time in seconds of the animation clock.
Pose idlePose(double progress, double time);

// Which layer, and whether its top, lies under a point of the cube area;
// none when the point misses the cube. The front face wins.
std::optional<LayerHit> layer(QPointF at, const Pose& pose);

// Where model (0, 0, 0) lands: the scattered cube centred on the cell grid.
QPointF origin();

// The lowest point of the solved cube; the stage stands the cube on it.
QPointF tip();

// The layers of a pose with their cells sorted into hollow and filled ones,
// and the silhouette.
Frame rasterize(const Pose& pose);

// Ink lines with round ends, ready to paint: the lines themselves and a disc
// at every distinct end.
struct Strokes {
    QList<QLineF> lines;
    QPainterPath discs;
};

// A frame turned into what its painting needs, per layer and for the
// silhouette. Building it is most of the cost of painting a frame; a frame
// that does not change is painted again from the same drawing.
struct Drawing {
    struct LayerDrawing {
        QPainterPath body;
        std::vector<QPointF> hollow;                // corners of the hollow cells
        std::array<std::vector<QPointF>, 3> tones;  // corners of the filled cells, per tone
        Strokes lines;
    };
    std::array<LayerDrawing, 3> layers;
    Strokes outline;
    QRectF bounds;  // in the cube area: everything the drawing paints, ink included
};

Drawing prepare(const Frame& frame);

class CellPainter;

// Paints a frame into a painter already scaled to the cube area. A painter
// that paints frame after frame passes its own CellPainter, which keeps what
// the cells of one frame can lend the next.
void draw(const Frame& frame, QPainter& painter);
void draw(const Drawing& drawing, QPainter& painter);
void draw(const Drawing& drawing, QPainter& painter, CellPainter& cells);

// One value in [0, 1) per cell: a fixed texture that breaks up the edge of
// the painted part.
const std::array<double, cellCount>& noise();

struct WalkRange {
    double lowest = 0;
    double highest = 0;
};

// Lowest and highest walk value over the cells the scattered cube covers.
WalkRange walkRange();

// Fill colours of tones 0, 1 and 2.
const std::array<QColor, 3>& pixelColors();

// The outline colour of hollow cells.
QColor hollowColor();

}  // namespace KestrinCube
