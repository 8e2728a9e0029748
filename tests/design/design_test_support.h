#pragma once

#include "design/appearance.h"
#include "design/kestrin_tokens.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QWidget>

#include <memory>
#include <ostream>

namespace designtest {

// Registers the bundle's fonts and installs the design's style, once per
// test program, with the desktop's answer pinned to light so that the
// machine running the tests cannot change what they see.
void prepareDesign();

// Sets the desktop's answer and waits until the design has taken it in.
void setDesktop(Kestrin::Scheme scheme);

// A shown window carrying `appearance`, holding `content` at `size` (or at
// the content's size hint) from its top-left corner.
class Host {
public:
    Host(Appearance appearance, QWidget* content, QSize size = {});

    QWidget* window() const { return window_.get(); }
    // What the window shows now, at one device pixel per point.
    QImage grab() const;
    // What `widget` (inside the window) shows now.
    static QImage grab(QWidget* widget);

private:
    std::unique_ptr<QWidget> window_;
};

// What the window's repaints left in its backing store, which the screen
// shows, against a full paint of it now: the number of pixels that differ
// (0 when every change was repainted whole), with their bounding rectangle.
struct StaleArea {
    int pixels = 0;
    QRect where;
};
StaleArea staleArea(QWidget* window);

// The colour of one pixel, opaque.
QColor pixel(const QImage& image, int x, int y);

// What a mark drawn over a grab changed: the pixels that differ between
// `without` and `with`, and how many of those were not one of the `plain`
// colours before (a letter's or another mark's, covered by it).
struct MarkCover {
    int changed = 0;
    int covered = 0;
};
MarkCover markCover(const QImage& without, const QImage& with, const QList<QColor>& plain);

// `top` at `opacity` laid over the opaque `bottom`.
QColor over(const QColor& top, double opacity, const QColor& bottom);

// Equal within `tolerance` per channel (rounding of translucent fills).
bool near(const QColor& a, const QColor& b, int tolerance = 2);

// Whether any pixel of `area` has exactly `colour`.
bool contains(const QImage& image, const QRect& area, const QColor& colour);

// How far `image` is from a 1-pixel edge of `colour` all round: the pixels
// of its outermost ring that are not `colour`, and the points one pixel
// inside the middle of each side that are. 0 when the edge is whole.
int edgeFaults(const QImage& image, const QColor& colour);

}  // namespace designtest

// Failures name colours as #rrggbb.
inline void PrintTo(const QColor& colour, std::ostream* out) { *out << colour.name(QColor::HexArgb).toStdString(); }
