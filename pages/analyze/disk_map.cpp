/*
 * Draws the treemap and turns its clicks into calls of the open function. A new list of entries
 * goes through rebuild, which makes one child button per shown entry, and then through placeTiles,
 * which asks the layout for frames; a resize runs placeTiles alone, so the buttons survive it. The
 * tile list is the shared state: its order ties each button to its colour and its frame.
 */
#include "pages/analyze/disk_map.h"

#include "design/kestrin_fonts.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"
#include "platform/file_name.h"
#include "services/byte_count.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kPadding = 7;
constexpr int kLineSpacing = 3;
constexpr int kHeight = 265;

QFont nameFont() { return Kestrin::font(Kestrin::Family::geist, 12, QFont::Bold); }
QFont sizeFont() { return Kestrin::font(Kestrin::Family::geistMono, 10); }

}  // namespace

// One tile: a plain button with a coloured face. Its text follows the
// tile's frame before the inset, which may be a fraction of a pixel larger
// than the widget.
class DiskMapTile : public QAbstractButton {
public:
    DiskMapTile(const DiskEntry& entry, QColor fill, QWidget* parent) : QAbstractButton(parent), entry_(entry), fill_(fill) {
        setObjectName(QStringLiteral("mapTile"));
        const QString size = ByteCount::file(entry.bytes);
        // The name as written, so that none reads as another.
        name_ = platform::visibleFileName(entry.name);
        setAccessibleName(name_ + QStringLiteral(", ") + size);
        setToolTip(name_ + QStringLiteral(" · ") + size);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        size_ = size;
    }

    const DiskEntry& entry() const { return entry_; }

    // Takes 1 off each side, then rounds the edges rather than the width, so that the gap between
    // neighbours stays even. A frame at x 10.4 and 50.3 wide has edges 11.4 and 59.7, which become
    // 11 and 60, a width of 49; its right neighbour starts at 61.7, so at 62. A frame narrower
    // than 2 ends up with width 0, never a negative one.
    void place(const QRectF& frame) {
        frame_ = frame;
        const double left = frame.x() + 1, top = frame.y() + 1;
        const double right = left + std::max(frame.width() - 2, 0.0);
        const double bottom = top + std::max(frame.height() - 2, 0.0);
        const int l = int(std::lround(left)), t = int(std::lround(top));
        setGeometry(l, t, std::max(int(std::lround(right)) - l, 0), std::max(int(std::lround(bottom)) - t, 0));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setClipRect(rect());
        painter.fillRect(rect(), fill_);
        if (!DiskMap::showsName(frame_)) return;
        // A frame 26 high passes the name test but leaves only 24 - 14 = 10 inside the padding.
        // The text rectangles therefore take their height from the font, and the clip cuts at the
        // tile's edge.
        const QRect inner = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
        painter.setFont(nameFont());
        painter.setPen(Qt::white);
        const QFontMetrics nameMetrics(nameFont());
        // One line, ending in "…" when the name is wider than the tile.
        painter.drawText(QRect(inner.left(), inner.top(), inner.width(), nameMetrics.height()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         nameMetrics.elidedText(name_, Qt::ElideRight, std::max(inner.width(), 0)));
        if (!DiskMap::showsSize(frame_)) return;
        painter.setFont(sizeFont());
        painter.setPen(Kestrin::tint());
        const int top = inner.top() + nameMetrics.height() + kLineSpacing;
        const QFontMetrics sizeMetrics(sizeFont());
        painter.drawText(QRect(inner.left(), top, inner.width(), sizeMetrics.height()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         sizeMetrics.elidedText(size_, Qt::ElideRight, std::max(inner.width(), 0)));
    }

private:
    DiskEntry entry_;
    QColor fill_;
    QRectF frame_;
    QString name_;
    QString size_;
};

DiskMap::DiskMap(std::function<void(const DiskEntry&)> open, QList<std::uint32_t> colors, QWidget* parent)
    : QWidget(parent), open_(std::move(open)), colors_(std::move(colors)) {
    setObjectName(QStringLiteral("diskMap"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The colour lookup in rebuild takes the index modulo the list's size, so the list must not be
    // empty.
    if (colors_.isEmpty()) colors_.append(0x1540E8);
}

void DiskMap::setEntries(const QList<DiskEntry>& entries) {
    entries_ = entries;
    rebuild();
}

QList<QAbstractButton*> DiskMap::tileButtons() const {
    QList<QAbstractButton*> buttons;
    for (DiskMapTile* tile : tiles_) buttons.append(tile);
    return buttons;
}

QSize DiskMap::sizeHint() const { return {600, kHeight}; }

QSize DiskMap::minimumSizeHint() const { return {0, kHeight}; }

void DiskMap::rebuild() {
    qDeleteAll(tiles_);
    tiles_.clear();
    const QList<DiskEntry> shown = shownEntries(entries_);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // Colours repeat by position: with three of them, the fourth tile (i = 3) takes the first
        // again. The mask drops whatever lies above the 24 colour bits.
        auto* tile = new DiskMapTile(shown[i], Kestrin::rgb(colors_[i % colors_.size()] & 0xFFFFFF), this);
        // The handler holds its own copy, since the list of shown entries ends with this call.
        const DiskEntry entry = shown[i];
        connect(tile, &QAbstractButton::clicked, this, [this, entry] {
            if (open_) open_(entry);
        });
        tiles_.append(tile);
        // Qt does not show a child by itself when it is added to a parent that is already visible.
        tile->show();
    }
    placeTiles();
}

// Lays out the entries held by the tiles, so that frames and tiles have the same length and order.
// Sizes 6, 3 and 1 on 600 by 265: the first takes 6/10 of the width, 360; the remaining 240 by 265
// is taller than wide, so it is cut across its height into 198.75 and 66.25.
void DiskMap::placeTiles() {
    QList<DiskEntry> shown;
    for (const DiskMapTile* tile : tiles_) shown.append(tile->entry());
    const QList<Tile> frames = layout(shown, QRectF(0, 0, width(), height()));
    for (qsizetype i = 0; i < frames.size(); ++i) tiles_[i]->place(frames[i].frame);
}

void DiskMap::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeTiles();
}

void DiskMap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // This colour shows through the gaps that the tiles' inset leaves.
    painter.fillRect(rect(), Kestrin::surface(Kestrin::schemeOf(this)));
}
