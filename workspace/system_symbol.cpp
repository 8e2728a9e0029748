/*
 * Draws small symbols from code: a table maps each name to a function that strokes or fills shapes
 * in a 24 by 24 grid. SystemSymbol::paint() looks the name up, maps the grid onto the target box
 * and sets the pen before it calls the function, so the drawings hold only grid coordinates and
 * rely on that pen and on an empty brush. icon() and SymbolView both go through paint(), the first
 * into pixmaps and the second into a widget.
 */
#include "workspace/system_symbol.h"

#include "design/window_scheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace {

// Every drawing works in a 24 x 24 box, scaled to the box it is given.
constexpr double kGrid = 24;
constexpr double kStroke = 1.8;

using Drawing = std::function<void(QPainter&)>;

// Angles run counterclockwise from the right, as in QPainterPath's arcs; the sine is subtracted
// because y grows downwards. Around (12, 12) with radius 8, 90 degrees gives (12, 4), the top.
QPointF polar(QPointF centre, double radius, double degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    return {centre.x() + radius * std::cos(radians), centre.y() - radius * std::sin(radians)};
}

void clockArrow(QPainter& painter) {
    const QPointF centre(12, 12);
    const QRectF ring(4, 4, 16, 16);
    QPainterPath arc;
    arc.arcMoveTo(ring, 150);
    // A negative sweep runs clockwise, from 150 down to -150 degrees, which leaves 60 degrees open
    // at the left.
    arc.arcTo(ring, 150, -300);
    painter.drawPath(arc);
    // The arrow head at the open end, pointing along the turn.
    const QPointF tip = polar(centre, 8, 150);
    painter.drawLine(tip, tip + QPointF(-0.6, -3.6));
    painter.drawLine(tip, tip + QPointF(3.4, -0.8));
    painter.drawLine(centre, QPointF(12, 7.5));
    painter.drawLine(centre, QPointF(15, 14));
}

// A ring open at the upper right, turning clockwise into an arrow head there.
void clockwiseArrow(QPainter& painter) {
    const QPointF centre(12, 12);
    const QRectF ring(4.5, 4.5, 15, 15);
    QPainterPath arc;
    arc.arcMoveTo(ring, 60);
    // Counterclockwise from 60 to 360 degrees, so the path starts where the arrow head goes and
    // leaves 0 to 60 open.
    arc.arcTo(ring, 60, 300);
    painter.drawPath(arc);
    // At the end (60 degrees) the turn heads right and down; the head's two
    // strokes trail back from the tip at 40 degrees to either side.
    const QPointF tip = polar(centre, 7.5, 60);
    const double heading = -30;  // the clockwise tangent at 60 degrees, in screen degrees
    for (const double side : {140.0, -140.0}) painter.drawLine(tip, polar(tip, 4, heading + side));
}

void gear(QPainter& painter) {
    const QPointF centre(12, 12);
    QPainterPath outline;
    constexpr int teeth = 8;
    // Sixteen steps of 22.5 degrees alternate between tooth (even, radius 9.5) and gap (odd,
    // radius 7.2).
    for (int i = 0; i < teeth * 2; ++i) {
        const double angle = i * 180.0 / teeth;
        const double radius = (i % 2 == 0) ? 9.5 : 7.2;
        // Each step's edge runs from 9.25 degrees before its angle to 9.25 after it. The first
        // tooth thus ends at 9.25 and the next gap starts at 13.25; the line across those 4
        // degrees is the slanted flank.
        const QPointF a = polar(centre, radius, angle - 180.0 / teeth / 2 + 2);
        const QPointF b = polar(centre, radius, angle + 180.0 / teeth / 2 - 2);
        if (i == 0)
            outline.moveTo(a);
        else
            outline.lineTo(a);
        outline.lineTo(b);
    }
    outline.closeSubpath();
    painter.drawPath(outline);
    painter.drawEllipse(centre, 3.2, 3.2);
}

void plus(QPainter& painter) {
    painter.drawLine(QPointF(12, 5), QPointF(12, 19));
    painter.drawLine(QPointF(5, 12), QPointF(19, 12));
}

void magnifier(QPainter& painter) {
    painter.drawEllipse(QPointF(10.5, 10.5), 6, 6);
    // The ring's edge at 45 degrees is at about 14.74, so the handle starts just outside it and
    // the two strokes overlap.
    painter.drawLine(QPointF(14.9, 14.9), QPointF(20, 20));
}

void folder(QPainter& painter) {
    QPainterPath path;
    path.moveTo(3, 7);
    path.lineTo(3, 19);
    path.lineTo(21, 19);
    path.lineTo(21, 8.5);
    path.lineTo(11.5, 8.5);
    path.lineTo(9.5, 6);
    path.lineTo(3, 6);
    path.closeSubpath();
    painter.drawPath(path);
    painter.drawLine(QPointF(3, 10.5), QPointF(21, 10.5));
}

void document(QPainter& painter) {
    QPainterPath path;
    path.moveTo(6, 3);
    path.lineTo(14, 3);
    path.lineTo(19, 8);
    path.lineTo(19, 21);
    path.lineTo(6, 21);
    path.closeSubpath();
    painter.drawPath(path);
    painter.drawPolyline(QPolygonF{QPointF(14, 3), QPointF(14, 8), QPointF(19, 8)});
}

void stack(QPainter& painter) {
    auto layer = [&painter](double top) {
        painter.drawPolygon(
            QPolygonF{QPointF(12, top), QPointF(20, top + 4), QPointF(12, top + 8), QPointF(4, top + 4)});
    };
    // Layers are 8 high and 4 apart, and no brush hides what lies beneath, so neighbours overlap
    // by half with all their lines showing.
    layer(12);
    layer(8);
    layer(4);
}

void ellipsisCircle(QPainter& painter) {
    painter.drawEllipse(QPointF(12, 12), 9, 9);
    // The outline of radius 0.6 and half the stroke, 0.9, make a solid dot of radius 1.5, so no
    // brush is needed.
    for (const double x : {8.0, 12.0, 16.0}) painter.drawEllipse(QPointF(x, 12), 0.6, 0.6);
}

void gridOfNine(QPainter& painter) {
    painter.drawRect(QRectF(3.5, 4.5, 17, 15));
    for (const double x : {9.2, 14.8}) painter.drawLine(QPointF(x, 4.5), QPointF(x, 19.5));
    for (const double y : {9.5, 14.5}) painter.drawLine(QPointF(3.5, y), QPointF(20.5, y));
}

void bulletList(QPainter& painter) {
    for (const double y : {6.0, 12.0, 18.0}) {
        painter.drawEllipse(QPointF(5, y), 0.8, 0.8);
        painter.drawLine(QPointF(9, y), QPointF(20, y));
    }
}

void shippingBox(QPainter& painter) {
    painter.drawPolygon(QPolygonF{QPointF(12, 3), QPointF(20, 7), QPointF(20, 17), QPointF(12, 21), QPointF(4, 17),
                                  QPointF(4, 7)});
    painter.drawPolyline(QPolygonF{QPointF(4, 7), QPointF(12, 11), QPointF(20, 7)});
    painter.drawLine(QPointF(12, 11), QPointF(12, 21));
    painter.drawLine(QPointF(8, 5), QPointF(16, 9));
}

// The box drawn smaller at the upper right, with an arrow heading back
// (left) under it: what is installed, with an older version to return from.
void shippingBoxArrowBackward(QPainter& painter) {
    painter.drawPolygon(QPolygonF{QPointF(14, 2.5), QPointF(20.5, 5.5), QPointF(20.5, 13.5), QPointF(14, 16.5),
                                  QPointF(7.5, 13.5), QPointF(7.5, 5.5)});
    painter.drawPolyline(QPolygonF{QPointF(7.5, 5.5), QPointF(14, 8.5), QPointF(20.5, 5.5)});
    painter.drawLine(QPointF(14, 8.5), QPointF(14, 16.5));
    painter.drawLine(QPointF(3.5, 20.5), QPointF(15, 20.5));
    painter.drawLine(QPointF(3.5, 20.5), QPointF(6.5, 17.8));
    painter.drawLine(QPointF(3.5, 20.5), QPointF(6.5, 23.2));
}

void checkmarkCircle(QPainter& painter) {
    painter.drawEllipse(QPointF(12, 12), 9, 9);
    painter.drawPolyline(QPolygonF{QPointF(8, 12.5), QPointF(10.8, 15.3), QPointF(16.2, 9)});
}

// A chip: a square body with three pins on each side.
void chip(QPainter& painter, double inset) {
    painter.drawRoundedRect(QRectF(6, 6, 12, 12), 1.5, 1.5);
    for (const double at : {9.0, 12.0, 15.0}) {
        painter.drawLine(QPointF(at, 3), QPointF(at, 6));
        painter.drawLine(QPointF(at, 18), QPointF(at, 21));
        painter.drawLine(QPointF(3, at), QPointF(6, at));
        painter.drawLine(QPointF(18, at), QPointF(21, at));
    }
    // The inner square keeps the same distance from all sides of the body: an inset of 3 gives 6
    // by 6 from (9, 9). Zero or less leaves it out.
    if (inset > 0) painter.drawRect(QRectF(6 + inset, 6 + inset, 12 - 2 * inset, 12 - 2 * inset));
}

void processor(QPainter& painter) { chip(painter, 3); }

// A memory module: a long board with a row of chips and its contacts.
void memoryModule(QPainter& painter) {
    painter.drawRoundedRect(QRectF(2.5, 7, 19, 10), 1.5, 1.5);
    for (const double at : {5.5, 10.5, 15.5}) painter.drawRect(QRectF(at, 9.5, 3, 4));
    for (const double at : {5.0, 9.0, 13.0, 17.0}) painter.drawLine(QPointF(at, 17), QPointF(at, 20));
}

// A drive: a flat box with a light at its front.
void drive(QPainter& painter) {
    painter.drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
    painter.drawLine(QPointF(3, 13.5), QPointF(21, 13.5));
    // With a round cap a point is drawn as a dot as wide as the stroke.
    painter.drawPoint(QPointF(17.5, 15.3));
}

void arrowDown(QPainter& painter) {
    painter.drawLine(QPointF(12, 4), QPointF(12, 20));
    painter.drawPolyline(QPolygonF{QPointF(6, 14), QPointF(12, 20), QPointF(18, 14)});
}

void arrowUp(QPainter& painter) {
    painter.drawLine(QPointF(12, 4), QPointF(12, 20));
    painter.drawPolyline(QPolygonF{QPointF(6, 10), QPointF(12, 4), QPointF(18, 10)});
}

void chevronLeft(QPainter& painter) {
    painter.drawPolyline(QPolygonF{QPointF(15, 5), QPointF(8, 12), QPointF(15, 19)});
}

void ellipsis(QPainter& painter) {
    // Three filled dots in the stroke colour.
    painter.save();
    // The colour has to be read before the pen goes: setPen(Qt::NoPen) replaces the whole pen, its
    // colour included.
    painter.setBrush(painter.pen().color());
    painter.setPen(Qt::NoPen);
    for (const double x : {5.0, 12.0, 19.0}) painter.drawEllipse(QPointF(x, 12), 1.7, 1.7);
    painter.restore();
}

// An app's rounded square with an arrow leaving it at the upper right.
void appWithArrow(QPainter& painter) {
    // The path stays open between (11, 4.5) and (19.5, 13), the gap the arrow passes through; each
    // corner is a curve with its control point where the straight sides would meet.
    QPainterPath frame;
    frame.moveTo(11, 4.5);
    frame.lineTo(7.5, 4.5);
    frame.quadTo(4.5, 4.5, 4.5, 7.5);
    frame.lineTo(4.5, 16.5);
    frame.quadTo(4.5, 19.5, 7.5, 19.5);
    frame.lineTo(16.5, 19.5);
    frame.quadTo(19.5, 19.5, 19.5, 16.5);
    frame.lineTo(19.5, 13);
    painter.drawPath(frame);
    painter.drawLine(QPointF(11, 13), QPointF(20, 4));
    painter.drawPolyline(QPolygonF{QPointF(14.5, 4), QPointF(20, 4), QPointF(20, 9.5)});
}

// Fills `shape` less the stroke of `cut` in the pen's colour: a filled
// symbol whose inner mark shows whatever lies beneath.
void fillWithCut(QPainter& painter, const QPainterPath& shape, const QPainterPath& cut, double cutWidth) {
    QPainterPathStroker stroker;
    stroker.setWidth(cutWidth);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    painter.save();
    painter.setBrush(painter.pen().color());
    painter.setPen(Qt::NoPen);
    // simplified() merges the overlapping parts of the stroke's outline into one area before it is
    // taken from the shape.
    painter.drawPath(shape.subtracted(stroker.createStroke(cut).simplified()));
    painter.restore();
}

void checkmarkCircleFill(QPainter& painter) {
    QPainterPath disc;
    // Radius 10 nearly matches the outlined circle, whose radius of 9 plus half a stroke reaches
    // 9.9.
    disc.addEllipse(QPointF(12, 12), 10, 10);
    QPainterPath check;
    check.moveTo(7.2, 12.4);
    check.lineTo(10.6, 15.8);
    check.lineTo(16.8, 8.6);
    fillWithCut(painter, disc, check, 2.4);
}

void minusCircle(QPainter& painter) {
    painter.drawEllipse(QPointF(12, 12), 9, 9);
    painter.drawLine(QPointF(7.5, 12), QPointF(16.5, 12));
}

// A ring around an arrow that leaves to the left, turns down and comes back
// to the right.
void uturnRightCircle(QPainter& painter) {
    painter.drawEllipse(QPointF(12, 12), 9, 9);
    QPainterPath turn;
    turn.moveTo(15.5, 9);
    turn.lineTo(10.5, 9);
    // The box is centred on (10.5, 12) with radius 3, so the arc starts at the current point
    // (10.5, 9), adds no joining line, and ends at (10.5, 15) below it.
    turn.arcTo(QRectF(7.5, 9, 6, 6), 90, 180);
    turn.lineTo(15.5, 15);
    painter.drawPath(turn);
    painter.drawLine(QPointF(15.5, 15), QPointF(13.3, 12.8));
    painter.drawLine(QPointF(15.5, 15), QPointF(13.3, 17.2));
}

void exclamationTriangleFill(QPainter& painter) {
    QPainterPath triangle;
    triangle.moveTo(12, 2.5);
    triangle.lineTo(22, 20.5);
    triangle.lineTo(2, 20.5);
    triangle.closeSubpath();
    QPainterPath mark;
    mark.moveTo(12, 8.5);
    mark.lineTo(12, 13.5);
    mark.moveTo(12, 17);
    // A line of 0.05 that the round caps widen to a dot about 2.2 across.
    mark.lineTo(12, 17.05);
    fillWithCut(painter, triangle, mark, 2.2);
}

const std::map<QString, Drawing>& drawings() {
    // Built at the first call and not changed afterwards, so references and iterators into it stay
    // valid between calls. Names must match exactly, case included.
    static const std::map<QString, Drawing> table{
        {QStringLiteral("clock.arrow.circlepath"), clockArrow},
        {QStringLiteral("arrow.clockwise"), clockwiseArrow},
        {QStringLiteral("gearshape"), gear},
        {QStringLiteral("plus"), plus},
        {QStringLiteral("magnifyingglass"), magnifier},
        {QStringLiteral("folder"), folder},
        {QStringLiteral("doc"), document},
        {QStringLiteral("square.stack.3d.up"), stack},
        {QStringLiteral("ellipsis.circle"), ellipsisCircle},
        {QStringLiteral("rectangle.split.3x3"), gridOfNine},
        {QStringLiteral("list.bullet"), bulletList},
        {QStringLiteral("shippingbox"), shippingBox},
        {QStringLiteral("shippingbox.and.arrow.backward"), shippingBoxArrowBackward},
        {QStringLiteral("checkmark.circle"), checkmarkCircle},
        {QStringLiteral("cpu"), processor},
        {QStringLiteral("memorychip"), memoryModule},
        {QStringLiteral("internaldrive"), drive},
        {QStringLiteral("arrow.down"), arrowDown},
        {QStringLiteral("arrow.up"), arrowUp},
        {QStringLiteral("chevron.left"), chevronLeft},
        {QStringLiteral("ellipsis"), ellipsis},
        {QStringLiteral("arrow.up.forward.app"), appWithArrow},
        {QStringLiteral("checkmark.circle.fill"), checkmarkCircleFill},
        {QStringLiteral("minus.circle"), minusCircle},
        {QStringLiteral("arrow.uturn.right.circle"), uturnRightCircle},
        {QStringLiteral("exclamationmark.triangle.fill"), exclamationTriangleFill},
    };
    return table;
}

}  // namespace

namespace SystemSymbol {

bool isKnown(const QString& name) { return drawings().contains(name); }

void paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& colour) {
    const auto drawing = drawings().find(name);
    // An unknown name returns before the painter is touched, so callers need not ask isKnown()
    // first.
    if (drawing == drawings().end()) return;
    const double side = std::min(box.width(), box.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shorter side sets the size and the rest is split evenly. A box 30 by 20 at the origin
    // gives side 20 and an offset of (5, 0), and grid point (12, 12) lands on (15, 10), the box's
    // centre. Translating comes before scaling so that the offset counts in the box's units.
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side / kGrid, side / kGrid);
    QPen pen(colour, kStroke);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    // Part of the state the drawings count on: a brush left by the caller would otherwise fill the
    // outlined ones.
    painter.setBrush(Qt::NoBrush);
    drawing->second(painter);
    painter.restore();
}

QIcon icon(const QString& name, const QColor& colour, int side) {
    QIcon result;
    for (const qreal ratio : {1.0, 2.0}) {
        // A side of 16 gives pixmaps of 16 and 32 pixels, both 16 wide in painter units once the
        // ratio is set, so one box serves both. An unknown name yields transparent pixmaps, not a
        // null icon.
        QPixmap pixmap(QSize(side, side) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        // A new pixmap's content is undefined until it is filled.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(painter, name, QRectF(0, 0, side, side), colour);
        // The painter has to let go of the pixmap before it is copied into the icon.
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

}  // namespace SystemSymbol

SymbolView::SymbolView(const QString& name, Kestrin::ColorToken colour, int glyph, QWidget* parent)
    : QWidget(parent), name_(name), colour_(std::move(colour)), glyph_(glyph) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setName(const QString& name) {
    name_ = name;
    update();
}

void SymbolView::setColour(Kestrin::ColorToken colour) {
    colour_ = std::move(colour);
    update();
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF glyph(QPointF((width() - glyph_) / 2.0, (height() - glyph_) / 2.0), QSizeF(glyph_, glyph_));
    // The token is resolved here and not stored as a colour, so a repaint picks up a changed
    // scheme.
    SystemSymbol::paint(painter, name_, glyph, colour_(Kestrin::schemeOf(this)));
}
