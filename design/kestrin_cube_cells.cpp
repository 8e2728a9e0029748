#include "design/kestrin_cube_cells.h"

#include "design/kestrin_cube.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace KestrinCube {

namespace {

constexpr double cellSide = 8;
constexpr double gridLeft = 4;          // the first column's corner
constexpr double hollowInset = 1;       // the outline runs 1 point in from the corner
constexpr double hollowSide = 6;
constexpr double filledInset = 0.5;
constexpr double filledSide = 7;
constexpr int steps = 64;               // Qt's thin lines stand on sixty-fourths of a pixel
// Pixels kept around a thin outline's square: half its 1-pixel line, and
// the pixel its antialiasing reaches into.
constexpr int outlineMargin = 1;

// Qt's premultiplied arithmetic: each channel of x times a / 255, rounded.
quint32 byteMul(quint32 x, quint32 a) {
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

// Premultiplied `source` laid over `destination`, as Qt blends a colour it
// fills with into what is there.
quint32 over(quint32 destination, quint32 source) {
    const quint32 alpha = source >> 24;
    if (alpha == 255) return source;
    if (alpha == 0) return destination;
    return source + byteMul(destination, 255 - alpha);
}

// A cell's pixels are laid into an image that is drawn once over the cube's
// white body; there the image must give what Qt's blends, one cell after
// the other, give on white. So a pixel of the image keeps the colour those
// blends leave on white, less the white its cover lets through: laid over
// white it is that colour again. (Over anything else it is as close as
// blending the image can come.)
//
// The pixel of cover `alpha` that gives `onWhite` over white.
quint32 offWhite(quint32 onWhite, quint32 alpha) {
    quint32 result = alpha << 24;
    for (const int shift : {16, 8, 0}) {
        const int value = static_cast<int>((onWhite >> shift) & 0xff) - static_cast<int>(255 - alpha);
        result |= static_cast<quint32>(std::clamp(value, 0, static_cast<int>(alpha))) << shift;
    }
    return result;
}

// `source` laid into a pixel of the image.
quint32 lay(quint32 pixel, quint32 source) {
    if (pixel == 0 || (source >> 24) == 255) return source;
    if (source == 0) return pixel;
    const quint32 onWhite = over(pixel + 0x010101 * (255 - (pixel >> 24)), source);
    return offWhite(onWhite, over(pixel, source) >> 24);
}

// The sixty-fourth of a pixel Qt's thin-line path puts a device coordinate on.
int stepsOf(double coordinate) { return static_cast<int>(std::floor(coordinate * steps)); }

// `offset`, or the nearest value to it, units in the last place away, for
// which the device coordinates scale * near + offset and scale * far +
// offset, as Qt works them out, fall on the wanted sixty-fourths. Moving an
// outline by whole pixels changes the rounding of its coordinates, which
// matters where one falls on a sixty-fourth exactly, as at scales like 2/3.
double onSteps(double offset, double scale, double near, double far, int wantNear, int wantFar) {
    const auto fits = [&](double candidate) {
        return stepsOf(scale * near + candidate) == wantNear && stepsOf(scale * far + candidate) == wantFar;
    };
    double up = offset;
    double down = offset;
    for (int n = 0; n < 64; ++n) {
        if (fits(up)) return up;
        if (fits(down)) return down;
        up = std::nextafter(up, std::numeric_limits<double>::infinity());
        down = std::nextafter(down, -std::numeric_limits<double>::infinity());
    }
    return offset;
}

// The share of pixel `i` that the span from `from` to `to` covers.
double cover(double from, double to, int i) { return std::max(0.0, std::min(to, i + 1.0) - std::max(from, double(i))); }

int column(const QPointF& corner) { return static_cast<int>(std::lround((corner.x() - gridLeft) / cellSide)); }

QPen outlinePen() {
    QPen pen(hollowColor(), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

// A point of the cube area on the device, worked out as QTransform maps it
// when it only scales and moves.
double deviceX(const QTransform& device, double x) { return device.m11() * x + device.dx(); }
double deviceY(const QTransform& device, double y) { return device.m22() * y + device.dy(); }

// Where a filled cell's square lies in device pixels, worked out as Qt's
// rasteriser works out a square it fills: from the middles of its left and
// right sides, its height taken from its width.
struct Square {
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;

    static Square of(const QTransform& device, const QPointF& corner) {
        const double middle = deviceY(device, corner.y() + filledInset + filledSide / 2);
        const double a = deviceX(device, corner.x() + filledInset);
        const double b = deviceX(device, corner.x() + filledInset + filledSide);
        const double centre = (a + b) * 0.5;
        const double half = std::abs(b - a) * 0.5;
        Square s;
        s.top = middle - half;
        s.bottom = middle + half;
        const double halfWidth = 0.5 * (s.bottom - s.top);
        s.left = centre - halfWidth;
        s.right = centre + halfWidth;
        return s;
    }
};

void outlineWithQt(QPainter& painter, const std::vector<QPointF>& hollow) {
    QList<QRectF> rects;
    rects.reserve(static_cast<qsizetype>(hollow.size()));
    for (const QPointF& c : hollow) rects.append(QRectF(c.x() + hollowInset, c.y() + hollowInset, hollowSide, hollowSide));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(outlinePen());
    painter.setBrush(Qt::NoBrush);
    painter.drawRects(rects);
    painter.restore();
}

void fillWithQt(QPainter& painter, const std::array<std::vector<QPointF>, 3>& tones) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    for (std::size_t tone = 0; tone < tones.size(); ++tone) {
        QList<QRectF> rects;
        rects.reserve(static_cast<qsizetype>(tones[tone].size()));
        for (const QPointF& c : tones[tone]) rects.append(QRectF(c.x() + filledInset, c.y() + filledInset, filledSide, filledSide));
        painter.setBrush(pixelColors()[tone]);
        painter.drawRects(rects);
    }
    painter.restore();
}

}  // namespace

QRectF cellBox(const std::vector<QPointF>* hollow, const std::array<std::vector<QPointF>, 3>& tones) {
    double left = std::numeric_limits<double>::infinity();
    double top = left;
    double right = -left;
    double bottom = -left;
    const auto add = [&](const std::vector<QPointF>& corners) {
        for (const QPointF& corner : corners) {
            left = std::min(left, corner.x());
            top = std::min(top, corner.y());
            right = std::max(right, corner.x());
            bottom = std::max(bottom, corner.y());
        }
    };
    if (hollow) add(*hollow);
    for (const auto& tone : tones) add(tone);
    if (!(left <= right)) return {};
    return {left, top, right - left + cellSide, bottom - top + cellSide};
}

const CellPainter::Strip& CellPainter::outlines(OutlineKey key, double phase) {
    const double sx = device_.m11();
    const double sy = device_.m22();
    const std::array<double, 3> madeFor{sx, sy, device_.dx()};
    if (madeFor != outlinesMadeFor_) {
        outlines_.clear();
        lastOutlines_ = nullptr;
        outlinesMadeFor_ = madeFor;
    }
    const auto known = outlines_.find(key);
    if (known != outlines_.end()) return known->second;

    const int margin = outlineMargin;
    const int slot = static_cast<int>(std::ceil(hollowSide * sx)) + 2 * margin + 2;
    const int height = static_cast<int>(std::ceil(hollowSide * sy)) + 2 * margin + 2;
    // Each column's outline stands where that column's stands on the device,
    // moved by whole pixels into its slot, its edges on the same sixty-fourths.
    const double top = hollowInset;
    const double bottom = hollowInset + hollowSide;
    const int topSteps = margin * steps + key.first;
    const double down = onSteps(margin + phase - sy * top, sy, top, bottom, topSteps, topSteps + key.second);
    std::array<QTransform, gridColumns> places;
    for (int k = 0; k < gridColumns; ++k) {
        const double left = gridLeft + cellSide * k + hollowInset;
        const double right = left + hollowSide;
        const double onDevice = deviceX(device_, left);
        const int shift = static_cast<int>(std::floor(onDevice)) - margin - slot * k;
        const double across = onSteps(device_.dx() - shift, sx, left, right, stepsOf(onDevice) - shift * steps,
                                      stepsOf(deviceX(device_, right)) - shift * steps);
        places[static_cast<std::size_t>(k)] = QTransform(sx, 0, 0, sy, across, down);
    }
    const auto drawn = [&](const QColor& under) {
        QImage image(slot * gridColumns, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(under);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(outlinePen());
        painter.setBrush(Qt::NoBrush);
        for (int k = 0; k < gridColumns; ++k) {
            painter.setTransform(places[static_cast<std::size_t>(k)]);
            painter.drawRect(QRectF(gridLeft + cellSide * k + hollowInset, top, hollowSide, hollowSide));
        }
        return image;
    };
    // Where an outline's lines cross, Qt blends the second over the first;
    // the strip keeps what the two leave on white (see lay()).
    const QImage clear = drawn(Qt::transparent);
    const QImage onWhite = drawn(Qt::white);
    Strip& strip = outlines_[key];
    for (int k = 0; k < gridColumns; ++k) {
        std::vector<Ink>& inks = strip[static_cast<std::size_t>(k)];
        for (int y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const quint32*>(clear.constScanLine(y)) + slot * k;
            const auto* white = reinterpret_cast<const quint32*>(onWhite.constScanLine(y)) + slot * k;
            for (int x = 0; x < slot; ++x) {
                if (line[x] != 0) inks.push_back({x, y, offWhite(white[x], line[x] >> 24)});
            }
        }
    }
    return strip;
}

void CellPainter::layOutline(const QPointF& corner) {
    const double left = deviceX(device_, corner.x() + hollowInset);
    const double top = deviceY(device_, corner.y() + hollowInset);
    const double bottom = deviceY(device_, corner.y() + hollowInset + hollowSide);
    const double row = std::floor(top);
    const int topSteps = stepsOf(top);
    const OutlineKey key{topSteps - static_cast<int>(row) * steps, stepsOf(bottom) - topSteps};
    // The cells come a row at a time, and a row's outlines share their key.
    if (!lastOutlines_ || key != lastKey_) {
        lastOutlines_ = &outlines(key, top - row);
        lastKey_ = key;
    }
    const int x = static_cast<int>(std::floor(left)) - outlineMargin - layerOrigin_.x();
    const int y = static_cast<int>(row) - outlineMargin - layerOrigin_.y();
    quint32* const slot = pixels_ + y * stride_ + x;
    for (const Ink& ink : (*lastOutlines_)[static_cast<std::size_t>(column(corner))]) {
        quint32& target = slot[ink.down * stride_ + ink.across];
        target = lay(target, ink.value);
    }
}

void CellPainter::layFilled(const QPointF& corner, quint32 colour) {
    const Square s = Square::of(device_, corner);
    const int left = static_cast<int>(std::floor(s.left));
    const int right = static_cast<int>(std::floor(s.right));
    const int top = static_cast<int>(std::floor(s.top));
    const int bottom = static_cast<int>(std::floor(s.bottom));
    // Only the first and the last column are partly covered.
    const double firstCover = cover(s.left, s.right, left);
    const double lastCover = cover(s.left, s.right, right);
    for (int row = top; row <= bottom; ++row) {
        const double down = cover(s.top, s.bottom, row);
        if (down <= 0) continue;
        quint32* target = pixels_ + (row - layerOrigin_.y()) * stride_ - layerOrigin_.x();
        const auto put = [&](int x, double across) {
            // Qt's rasteriser drops the fraction of a level.
            const auto alpha = static_cast<quint32>(255 * across * down);
            if (alpha != 0) target[x] = lay(target[x], alpha == 255 ? colour : byteMul(colour, alpha));
        };
        put(left, firstCover);
        if (right == left) continue;
        const auto alpha = static_cast<quint32>(255 * down);
        const quint32 inner = alpha == 255 ? colour : byteMul(colour, alpha);
        // An opaque pixel covers whatever was laid there before.
        if ((inner >> 24) == 255) {
            std::fill(target + left + 1, target + right, inner);
        } else {
            for (int x = left + 1; x < right; ++x) target[x] = lay(target[x], inner);
        }
        put(right, lastCover);
    }
}

void CellPainter::paint(QPainter& painter, const std::vector<QPointF>& hollow,
                        const std::array<std::vector<QPointF>, 3>& tones) {
    device_ = painter.deviceTransform();
    lastOutlines_ = nullptr;
    // Cells on a turned or sheared painter stay Qt's to draw.
    if (device_.type() > QTransform::TxScale || device_.m11() <= 0 || device_.m22() <= 0) {
        if (!hollow.empty()) outlineWithQt(painter, hollow);
        fillWithQt(painter, tones);
        return;
    }
    // Qt draws an outline no wider than a pixel on its thin-line path, which
    // puts the outline's edges on sixty-fourths of a pixel, rounding down:
    // those in the same sixty-fourths give the same pixels, and are laid from
    // the pixels Qt drew once. A wider outline is Qt's to draw in place.
    const bool thin = std::max(device_.m11(), device_.m22()) <= 1;
    if (!thin && !hollow.empty()) outlineWithQt(painter, hollow);

    // The device pixels all the cells can touch.
    const QRectF reach = cellBox(thin ? &hollow : nullptr, tones);
    if (reach.isNull()) return;
    const int margin = outlineMargin + 2;
    const QRect area = device_.mapRect(reach).toAlignedRect().adjusted(-margin, -margin, margin, margin);
    if (layer_.width() < area.width() || layer_.height() < area.height()) {
        layer_ = QImage(std::max(layer_.width(), area.width()), std::max(layer_.height(), area.height()),
                        QImage::Format_ARGB32_Premultiplied);
    }
    layerOrigin_ = area.topLeft();
    pixels_ = reinterpret_cast<quint32*>(layer_.bits());
    stride_ = layer_.bytesPerLine() / 4;
    for (int y = 0; y < area.height(); ++y) std::memset(pixels_ + y * stride_, 0, static_cast<std::size_t>(area.width()) * 4);

    if (thin) {
        for (const QPointF& c : hollow) layOutline(c);
    }
    for (std::size_t tone = 0; tone < tones.size(); ++tone) {
        const quint32 colour = pixelColors()[tone].rgba();
        for (const QPointF& c : tones[tone]) layFilled(c, colour);
    }

    // The image is in device pixels: drawn with no transform left between it
    // and the device.
    painter.save();
    painter.resetTransform();
    painter.setWorldTransform(painter.deviceTransform().inverted());
    painter.drawImage(area.topLeft(), layer_, QRect(QPoint(0, 0), area.size()));
    painter.restore();
}

}  // namespace KestrinCube
