/*
 * Runs a real DiskMap widget inside a Host of fixed size and checks its tile buttons, their texts
 * and the pixels it paints. make() builds the map and can record the urls of opened entries, the
 * Host gives it an appearance and a size, and geometry or images are read after that. The cases
 * cover colours, clicks, an empty map and a name too long for its tile.
 */
#include "pages/analyze/disk_map.h"

#include "tests/design/design_test_support.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using designtest::Host;

const QList<std::uint32_t> kColours{0x1540E8, 0x14308F, 0x2B55E6, 0x22389F, 0x1A47D4, 0x102A80};

QList<DiskEntry> entries(const QList<std::int64_t>& sizes) {
    QList<DiskEntry> list;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        DiskEntry entry;
        entry.url = QStringLiteral("/m/e%1").arg(i);
        entry.name = QStringLiteral("e%1").arg(i);
        entry.bytes = sizes[i];
        list.append(entry);
    }
    return list;
}

class DiskMapTest : public ::testing::Test {
protected:
    DiskMapTest() { designtest::prepareDesign(); }

    // The callback keeps the pointer, so the list behind opened must outlive the map. With the
    // default null, clicks are accepted and simply not recorded.
    DiskMap* make(const QList<std::int64_t>& sizes, QList<QString>* opened = nullptr) {
        auto* map = new DiskMap(
            [opened](const DiskEntry& entry) {
                if (opened) opened->append(entry.url);
            },
            kColours);
        map->setEntries(entries(sizes));
        return map;
    }
};

TEST_F(DiskMapTest, SevenTilesTakeTheSixColoursInTurn) {
    DiskMap* map = make({7000, 6000, 5000, 4000, 3000, 2000, 1000, 0});
    Host host(Appearance::light, map, {1200, 265});
    const QList<QAbstractButton*> tiles = map->tileButtons();
    ASSERT_EQ(tiles.size(), 7);  // the empty entry gets none
    const QImage image = Host::grab(map);
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(tiles[i]->objectName(), QStringLiteral("mapTile"));
        // A corner of the face, clear of the text.
        const QPoint corner = tiles[i]->geometry().bottomRight() - QPoint(1, 1);
        // QRect::bottomRight() is the last pixel inside the rectangle, so the sampled point lies
        // one further in. Tile 6 wraps round to colour 0.
        EXPECT_EQ(designtest::pixel(image, corner.x(), corner.y()), Kestrin::rgb(kColours[i % 6])) << "tile " << i;
    }
    // The faces are inset by a point: the surface shows at the map's corner.
    EXPECT_EQ(designtest::pixel(image, 0, 0), Kestrin::rgb(0xFFFFFF));
    EXPECT_EQ(tiles[0]->geometry().topLeft(), QPoint(1, 1));
}

TEST_F(DiskMapTest, TilesSpeakTheirNameAndSizeAndHandTheirEntryBack) {
    QList<QString> opened;
    DiskMap* map = make({3000000, 1000000}, &opened);
    Host host(Appearance::light, map, {600, 265});
    const QList<QAbstractButton*> tiles = map->tileButtons();
    ASSERT_EQ(tiles.size(), 2);
    // The same two facts are joined by a comma for the accessible name and by a middle dot for the
    // tooltip. Sizes count in decimal units: 3000000 bytes are 3 MB.
    EXPECT_EQ(tiles[0]->accessibleName(), QStringLiteral("e0, 3 MB"));
    EXPECT_EQ(tiles[1]->toolTip(), QStringLiteral("e1 · 1 MB"));
    QTest::mouseClick(tiles[1], Qt::LeftButton);
    EXPECT_EQ(opened, QList<QString>{QStringLiteral("/m/e1")});

    // Disabling the map disables its child buttons too, so the second click adds nothing to
    // opened, while the tooltip text stays in place.
    map->setEnabled(false);
    QTest::mouseClick(tiles[0], Qt::LeftButton);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_FALSE(tiles[0]->toolTip().isEmpty());
}

TEST_F(DiskMapTest, NothingPositiveShowsOnlyTheSurface) {
    DiskMap* map = make({0, -5});
    Host host(Appearance::dark, map, {300, 265});
    EXPECT_TRUE(map->tileButtons().isEmpty());
    EXPECT_EQ(designtest::pixel(Host::grab(map), 150, 130), Kestrin::surface(Kestrin::Scheme::dark));
}

TEST_F(DiskMapTest, ATileNameIsWrittenOutAndCutToItsPadding) {
    DiskMap* map = make({5000});
    // This is a separate list, so the changed name reaches the map only through setEntries(). The
    // tile is fetched after that call, not before.
    QList<DiskEntry> list = map->entries();
    // A name that reorders itself, far wider than its tile.
    list[0].name = QStringLiteral("Obsidian-1.5.3\u202EgamIppA.AppImage");
    map->setEntries(list);
    Host host(Appearance::dark, map, {160, 265});
    QAbstractButton* tile = map->tileButtons().first();
    // The override character U+202E is spelled out as visible text. Left raw, it would reverse the
    // display of what follows and hide the real ending of the name.
    EXPECT_EQ(tile->toolTip(), QStringLiteral("Obsidian-1.5.3\\u202egamIppA.AppImage · 5 KB"));
    EXPECT_EQ(tile->accessibleName(), QStringLiteral("Obsidian-1.5.3\\u202egamIppA.AppImage, 5 KB"));
    // The name ends in a whole "…" close to the padding instead of stopping
    // in the middle of a letter there: the text's last column is clear.
    const QImage face = Host::grab(tile);
    const int padding = 7;
    // The last column that text may touch: for a face 158 wide it is 158 - 7 - 1 = 150.
    const int lastColumn = face.width() - padding - 1;
    // Light text has a high red value, while the red of the tile colours is at most 0x2B, so half
    // way separates ink from face.
    const auto inked = [&face](int x, int y) { return designtest::pixel(face, x, y).red() > 128; };
    int atEdge = 0, beforeEdge = 0;
    // The sixteen rows below the top padding are scanned. Ink in the eight columns before the edge
    // proves that the text really reaches that far, so an empty last column is not just a short
    // name.
    for (int y = padding; y < padding + 16; ++y) {
        atEdge += inked(lastColumn, y);
        for (int x = lastColumn - 8; x < lastColumn; ++x) beforeEdge += inked(x, y);
    }
    EXPECT_EQ(atEdge, 0);
    EXPECT_GT(beforeEdge, 0);
}

}  // namespace
