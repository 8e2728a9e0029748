#include "design/kestrin_cube.h"
#include "design/kestrin_cube_cells.h"
#include "design/kestrin_tokens.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace KestrinCube {

namespace {

// Sides of the polygon that stands in for a round cap: at the widths the
// stage draws (a few device pixels) it cannot be told from a circle.
constexpr int capSides = 12;

const std::array<QPointF, capSides>& unitCap() {
    static const std::array<QPointF, capSides> corners = [] {
        std::array<QPointF, capSides> points;
        for (int k = 0; k < capSides; ++k) {
            const double angle = 2 * std::numbers::pi * k / capSides;
            points[static_cast<std::size_t>(k)] = QPointF(std::cos(angle), std::sin(angle));
        }
        return points;
    }();
    return corners;
}

// Ink segments with round caps, so that the lines of the pixel cube meet in
// clean corners. Drawn as flat-capped lines, which Qt's raster engine fills
// on its fast path, plus a disc of the pen's half width at every end: the
// two together cover exactly the round-capped stroke, at a fraction of the
// cost of Qt's general stroker, which dominated the frame.
Strokes prepareStrokes(const std::vector<Segment>& segments, double width) {
    Strokes result;
    if (segments.empty()) return result;
    result.lines.reserve(static_cast<qsizetype>(segments.size()));
    std::vector<QPointF> ends;
    ends.reserve(segments.size() * 2);
    for (const Segment& segment : segments) {
        result.lines.append(QLineF(segment.a, segment.b));
        ends.push_back(segment.a);
        ends.push_back(segment.b);
    }

    // Segments of a ring share their ends; one disc per point will do.
    std::sort(ends.begin(), ends.end(),
              [](QPointF a, QPointF b) { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); });
    ends.erase(std::unique(ends.begin(), ends.end(), [](QPointF a, QPointF b) { return a.x() == b.x() && a.y() == b.y(); }),
               ends.end());
    const double radius = width / 2;
    result.discs.setFillRule(Qt::WindingFill);
    // A closed polygon per end: its corners and the closing point, added
    // whole rather than a point at a time.
    result.discs.reserve(static_cast<int>(ends.size()) * (capSides + 1));
    QPolygonF disc(capSides + 1);
    for (const QPointF& end : ends) {
        const auto& cap = unitCap();
        for (std::size_t k = 0; k < cap.size(); ++k) disc[static_cast<qsizetype>(k)] = end + cap[k] * radius;
        disc[capSides] = disc[0];
        result.discs.addPolygon(disc);
        result.discs.closeSubpath();
    }
    return result;
}

void strokes(QPainter& painter, const Strokes& prepared, const QColor& color, double width) {
    if (prepared.lines.isEmpty()) return;
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.drawLines(prepared.lines);
    painter.setPen(Qt::NoPen);
    painter.fillPath(prepared.discs, color);
}

constexpr double lineWidth = 2;
constexpr double outlineWidth = 3;

}  // namespace

const std::array<QColor, 3>& pixelColors() {
    static const std::array<QColor, 3> colors{Kestrin::rgb(0x3D74FF), Kestrin::rgb(0x1540E8), Kestrin::rgb(0x14308F)};
    return colors;
}

QColor hollowColor() { return Kestrin::rgb(0x9DB2FF); }

Drawing prepare(const Frame& frame) {
    Drawing drawing;
    QRectF bounds;
    for (std::size_t n = 0; n < frame.layers.size(); ++n) {
        const Layer& layer = frame.layers[n];
        Drawing::LayerDrawing& out = drawing.layers[n];
        out.body.setFillRule(Qt::WindingFill);
        out.body.reserve(static_cast<int>(layer.faces.size()) * 5);
        for (const Face& face : layer.faces) {
            out.body.moveTo(face.points[0]);
            for (std::size_t k = 1; k < face.points.size(); ++k) out.body.lineTo(face.points[k]);
            out.body.closeSubpath();
        }
        bounds |= out.body.boundingRect();
        out.hollow = layer.grid;
        out.tones = layer.tones;
        bounds |= cellBox(&layer.grid, layer.tones);
        out.lines = prepareStrokes(layer.lines, lineWidth);
    }
    drawing.outline = prepareStrokes(frame.outline, outlineWidth);
    // Every line runs along or inside a face; its ink reaches half the widest
    // stroke past it.
    drawing.bounds = bounds.isNull() ? QRectF() : bounds.adjusted(-outlineWidth / 2, -outlineWidth / 2,
                                                                  outlineWidth / 2, outlineWidth / 2);
    return drawing;
}

void draw(const Frame& frame, QPainter& painter) { draw(prepare(frame), painter); }

void draw(const Drawing& drawing, QPainter& painter) {
    CellPainter cells;
    draw(drawing, painter, cells);
}

// Per layer, back to front: the white body, the hollow cells, the filled
// cells and the ink lines; a later layer covers an earlier one. The thick
// silhouette goes over everything.
void draw(const Drawing& drawing, QPainter& painter, CellPainter& cells) {
    painter.save();
    const QColor ink = Kestrin::ink();
    for (const Drawing::LayerDrawing& layer : drawing.layers) {
        // Every edge of every face is also a line of the layer, stroked over
        // the body in ink at least 2 points wide: the body's own edge pixels
        // never show, so it is filled without antialiasing, the largest fill
        // of the frame at a tenth of the cost.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillPath(layer.body, Qt::white);
        painter.setRenderHint(QPainter::Antialiasing, true);
        cells.paint(painter, layer.hollow, layer.tones);
        strokes(painter, layer.lines, ink, lineWidth);
    }
    strokes(painter, drawing.outline, ink, outlineWidth);
    painter.restore();
}

}  // namespace KestrinCube
