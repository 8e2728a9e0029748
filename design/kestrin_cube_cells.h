#pragma once

#include "design/kestrin_cube.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <array>
#include <map>
#include <utility>
#include <vector>

class QPainter;

namespace KestrinCube {

// The box of the 8-point squares of cells with these top-left corners in the
// cube area: the hollow ones when given, and the filled ones of every tone;
// null when there are none.
QRectF cellBox(const std::vector<QPointF>* hollow, const std::array<std::vector<QPointF>, 3>& tones);

// The cells of one layer of the cube: hollow squares outlined in the hollow
// colour, then filled squares of each tone, as antialiased squares on the
// screen's pixels. Qt draws each cell as a shape of its own, at a cost that
// made the cells half of a frame; here they are laid, in the same order, into
// one image per layer, which is drawn once.
//
// A filled square covers each pixel by the product of its cover across and
// its cover down, as Qt's own antialiasing covers it. A hollow square's thin
// outline is drawn by Qt, and its inked pixels are kept for as long as the
// scale and the cube's place across stay the same, one list per column and
// per place of its edges within a pixel, as fine as Qt places them. Laying
// the cells into one image rounds a little differently from blending each
// into the screen, so a cell's antialiased edge pixels may differ by a level
// or two from a square Qt drew in place.
class CellPainter {
public:
    // Paints cells at the given cube-area corners (8-point cells; hollow ones
    // outlined 1 point in from their corner, filled ones 0.5 point in) into a
    // painter already scaled to the cube area.
    void paint(QPainter& painter, const std::vector<QPointF>& hollow, const std::array<std::vector<QPointF>, 3>& tones);

private:
    // A thin outline as Qt places it: the sixty-fourth of a pixel its top
    // edge falls in, and how many sixty-fourths down its bottom edge falls.
    using OutlineKey = std::pair<int, int>;

    // The inked pixels of one column's outline in its slot of a strip: where
    // each lies from the slot's top-left pixel, and its value.
    struct Ink {
        int across = 0;
        int down = 0;
        quint32 value = 0;
    };

    // The outlines of every grid column, as Qt drew them side by side into
    // one strip, their top edges `phase` of a pixel down; the same for every
    // phase of the key. Only the inked pixels are kept, a list per column.
    using Strip = std::array<std::vector<Ink>, gridColumns>;
    const Strip& outlines(OutlineKey key, double phase);
    void layOutline(const QPointF& corner);
    void layFilled(const QPointF& corner, quint32 colour);

    QTransform device_;  // cube area to device pixels, of the painting in progress
    // What the kept outlines were drawn for: the scale and the place across.
    std::array<double, 3> outlinesMadeFor_{};
    std::map<OutlineKey, Strip> outlines_;
    const Strip* lastOutlines_ = nullptr;  // the strip of the last outline laid, and its key
    OutlineKey lastKey_;
    QImage layer_;  // the cells of a layer, in device pixels
    QPoint layerOrigin_;
    quint32* pixels_ = nullptr;  // layer_'s pixels and the pixels from one row to the next
    qsizetype stride_ = 0;
};

}  // namespace KestrinCube
