/*
 * Paints a grid of square cells in two passes: the fixed blue pattern, then translucent squares
 * for the sparkles. When the cells fall on whole device pixels at one scale, the pattern comes
 * from an image that is kept between paints; otherwise it is filled afresh as one antialiased
 * path. The image is rebuilt only when the columns, the first column or the pixel ratio differ
 * from those it was made for.
 */
#include "design/kestrin_band.h"

#include "design/kestrin_tokens.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>

namespace {

// The tolerance absorbs floating-point error in scales and offsets that are whole in effect.
bool whole(double value) { return std::abs(value - std::round(value)) < 1e-6; }

}  // namespace

bool KestrinBand::cellsOnWholePixels(const QTransform& device) {
    // Types above TxScale turn, shear or project, which takes cell edges off the pixel rows and
    // columns. A scale of 1.25 passes below, as 8 * 1.25 is 10 pixels; 1.3 gives 10.4 and fails.
    if (device.type() > QTransform::TxScale) return false;
    // Every cell edge is a multiple of the cell from the band's corner.
    return device.m11() > 0 && device.m22() > 0 && whole(device.m11() * cell) && whole(device.m22() * cell) &&
           whole(device.dx()) && whole(device.dy());
}

QRect KestrinBand::cellRect(int number, int columns) {
    if (columns < 1 || number < 0) return {};
    // With 50 columns, cell 103 is row 2, column 3, so its square starts at (24, 16). The check
    // above keeps zero columns from dividing here.
    const int row = number / columns;
    if (row >= KestrinScene::bandRows) return {};
    return {(number % columns) * cell, row * cell, cell, cell};
}

void KestrinBand::paintPatternSmooth(QPainter& painter, int columns, int first) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // One path for all rows: an edge shared by two rows that falls inside
    // a device pixel is then covered once, fully, where two fills would each
    // cover it in part and let the page show through between the rows.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (int row = 0; row < KestrinScene::bandRows; ++row) {
        for (int k = 0; k < columns; ++k) {
            if (KestrinScene::blue(row, first + k)) path.addRect(k * cell, row * cell, cell, cell);
        }
    }
    if (!path.isEmpty()) painter.fillPath(path, Kestrin::blue());
    painter.restore();
}

void KestrinBand::paintPatternRuns(QPainter& painter, int columns, int first) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor blue = Kestrin::blue();
    for (int row = 0; row < KestrinScene::bandRows; ++row) {
        int k = 0;
        while (k < columns) {
            if (!KestrinScene::blue(row, first + k)) {
                ++k;
                continue;
            }
            // Neighbouring blue cells become one rectangle: columns 2 to 4 fill from x 16 with a
            // width of 24.
            const int start = k;
            while (k < columns && KestrinScene::blue(row, first + k)) ++k;
            painter.fillRect(QRect(start * cell, row * cell, (k - start) * cell, cell), blue);
        }
    }
    painter.restore();
}

// Holds one image at a time, so the reference shows another pattern after a call with other
// arguments.
const QImage& KestrinBand::pattern(int columns, int first, double ratio) {
    if (columns == imageColumns_ && first == imageFirst_ && ratio == imageRatio_) return image_;
    const int width = static_cast<int>(std::lround(columns * cell * ratio));
    const int rows = static_cast<int>(std::lround(height * ratio));
    image_ = QImage(width, rows, QImage::Format_ARGB32_Premultiplied);
    // Lets the painter below work in band coordinates while filling the image's device pixels.
    image_.setDevicePixelRatio(ratio);
    image_.fill(Qt::transparent);
    QPainter painter(&image_);
    paintPatternRuns(painter, columns, first);
    painter.end();
    imageColumns_ = columns;
    imageFirst_ = first;
    imageRatio_ = ratio;
    return image_;
}

void KestrinBand::paint(QPainter& painter, int top, int columns, int first,
                        const std::vector<KestrinScene::Mix>& mixes, const QColor& flash) {
    if (columns < 1) return;
    painter.save();
    painter.translate(0, top);
    // Read after the move to `top`, so that the offset takes part in the whole-pixel test.
    const QTransform device = painter.deviceTransform();
    // The image has a single pixel ratio, so both axes must share one scale for its pixels to
    // match the device's one to one.
    if (cellsOnWholePixels(device) && device.m11() == device.m22()) {
        painter.drawImage(QPointF(0, 0), pattern(columns, first, device.m11()));
    } else {
        // Cells that straddle device pixels need their edges blended.
        paintPatternSmooth(painter, columns, first);
    }

    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor blue = Kestrin::blue();
    for (const KestrinScene::Mix& mix : mixes) {
        const QRect square = cellRect(mix.cell, columns);
        if (square.isEmpty()) continue;
        // Dividing is sound here: an empty square has already ruled out negative cells and those
        // below the last row.
        const bool onBlue = KestrinScene::blue(mix.cell / columns, first + mix.cell % columns);
        painter.fillRect(QRectF(square), Kestrin::withOpacity(onBlue ? flash : blue, mix.mix));
    }
    painter.restore();
}
