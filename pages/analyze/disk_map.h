#pragma once

#include "services/storage.h"

#include <QAbstractButton>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <cstdint>
#include <functional>

class DiskMapTile;

// A treemap of measured items: the area is cut into one tile per item, each
// tile's area proportional to the item's size. Every tile is a button that
// hands its item back through `open`; disabling the map disables them all.
class DiskMap : public QWidget {
    Q_OBJECT

public:
    // Items beyond this many are not drawn.
    static constexpr int maximumTiles = 24;
    // The text rule, on a tile's frame before its inset.
    static constexpr double nameMinimumWidth = 56;
    static constexpr double nameMinimumHeight = 25;
    static constexpr double sizeMinimumHeight = 45;

    struct Tile {
        DiskEntry entry;
        QRectF frame;
    };

    // One tile per entry, in the entries' order: the area split in two
    // across its longer side (a square counts as wide), the first group the
    // shortest prefix whose sum comes closest to half the total, and each
    // half split again the same way. Pure. A total of 0 (only reachable by
    // a direct call) cuts in the middle.
    static QList<Tile> layout(const QList<DiskEntry>& entries, const QRectF& rect);

    // The entries that get a tile: those with a positive size, the first 24.
    static QList<DiskEntry> shownEntries(const QList<DiskEntry>& entries);

    // What a tile of this frame writes on its face.
    static bool showsName(const QRectF& frame);
    static bool showsSize(const QRectF& frame);

    // `colors` are 0xRRGGBB values, used in turn by tile position; at least one.
    DiskMap(std::function<void(const DiskEntry&)> open, QList<std::uint32_t> colors, QWidget* parent = nullptr);

    void setEntries(const QList<DiskEntry>& entries);
    const QList<DiskEntry>& entries() const { return entries_; }

    // The tile buttons, in tile order.
    QList<QAbstractButton*> tileButtons() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void placeTiles();

    std::function<void(const DiskEntry&)> open_;
    QList<std::uint32_t> colors_;
    QList<DiskEntry> entries_;
    QList<DiskMapTile*> tiles_;
};
