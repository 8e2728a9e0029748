#include "design/kestrin_cube.h"
#include "design/kestrin_tokens.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace KestrinCube {

namespace {

// Ink lines meet in rounded ends so the pixel cube keeps a hand-drawn edge.
void strokes(QPainter& painter, const std::vector<Segment>& segments, const QColor& color, double width) {
    QPainterPath path;
    for (const Segment& segment : segments) {
        path.moveTo(segment.a);
        path.lineTo(segment.b);
    }
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.strokePath(path, pen);
}

QPainterPath cells(const std::vector<QPointF>& corners, double inset, double side) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const QPointF& corner : corners) path.addRect(corner.x() + inset, corner.y() + inset, side, side);
    return path;
}

}  // namespace

const std::array<QColor, 3>& pixelColors() {
    static const std::array<QColor, 3> colors{Kestrin::rgb(0x3D74FF), Kestrin::rgb(0x1540E8), Kestrin::rgb(0x14308F)};
    return colors;
}

QColor hollowColor() { return Kestrin::rgb(0x9DB2FF); }

// Per layer, back to front: the white body, the hollow cells, the filled
// cells and the ink lines; a later layer covers an earlier one. The thick
// silhouette goes over everything.
void draw(const Frame& frame, QPainter& painter) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    QPen hollowPen(hollowColor(), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    hollowPen.setMiterLimit(10);
    const QColor ink = Kestrin::ink();

    for (const Layer& layer : frame.layers) {
        QPainterPath body;
        body.setFillRule(Qt::WindingFill);
        for (const Face& face : layer.faces) {
            body.moveTo(face.points[0]);
            for (std::size_t n = 1; n < face.points.size(); ++n) body.lineTo(face.points[n]);
            body.closeSubpath();
        }
        painter.fillPath(body, Qt::white);

        if (!layer.grid.empty()) painter.strokePath(cells(layer.grid, 1, 6), hollowPen);
        for (std::size_t tone = 0; tone < layer.tones.size(); ++tone) {
            if (!layer.tones[tone].empty()) painter.fillPath(cells(layer.tones[tone], 0.5, 7), pixelColors()[tone]);
        }
        strokes(painter, layer.lines, ink, 2);
    }
    strokes(painter, frame.outline, ink, 3);
    painter.restore();
}

}  // namespace KestrinCube
