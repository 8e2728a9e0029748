/*
 * Checks how DiskMap turns a list of byte counts into rectangles, first against frames worked out
 * by hand, then against a plain recursive split on 400 random lists. A test builds entries with
 * sized(), hands them to DiskMap::layout() with an area, and compares the tiles with the wanted
 * frames through same(), which allows no rounding difference. The remaining tests cover totals of
 * zero, the choice of entries that are drawn, and the frame sizes from which name and size are
 * written.
 */
#include "pages/analyze/disk_map.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The index goes into the url, so a test can tell from a tile or a shown entry which position of
// the list it came from.
QList<DiskEntry> sized(const QList<std::int64_t>& sizes) {
    QList<DiskEntry> entries;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        DiskEntry entry;
        entry.url = QStringLiteral("/m/%1").arg(i);
        entry.name = QString::number(i);
        entry.bytes = sizes[i];
        entries.append(entry);
    }
    return entries;
}

// The split as first described: sums of doubles in list order, recursion.
void reference(const QList<DiskEntry>& entries, qsizetype begin, qsizetype end, QRectF rect, QList<QRectF>& out) {
    // The range is half open, and results are written by index, so out must already have one slot
    // per entry before the first call.
    const qsizetype n = end - begin;
    if (n == 0) return;
    if (n == 1) {
        out[begin] = rect;
        return;
    }
    double total = 0;
    for (qsizetype i = begin; i < end; ++i) total += double(entries[i].bytes);
    const double half = 0.5 * total;
    double prefix = double(entries[begin].bytes);
    qsizetype k = 1;
    // Stopping at n - 2 keeps k at n - 1 or less, so the second group is never empty and the
    // recursion always shrinks. With {1, 1, 6} half is 4 and the prefix grows from 1 to 2, then
    // the loop ends although 2 is still short of half.
    for (qsizetype i = 1; i <= n - 2; ++i) {
        const double next = prefix + double(entries[begin + i].bytes);
        // An equal distance also stops the growth. For {1, 2, 1} half is 2, and both 1 and 3 are 1
        // away from it, so the first group stays at one entry. A zero leaves the distance
        // unchanged and stops it in the same way.
        if (std::abs(half - next) >= std::abs(half - prefix)) break;
        prefix = next;
        k = i + 1;
    }
    // Sizes that cancel out, such as 5 and -5, also reach the zero case; dividing there would give
    // an infinity or NaN that spreads into the frames below.
    const double fraction = total == 0 ? 0.5 : prefix / total;
    QRectF first, second;
    if (rect.width() >= rect.height()) {
        first = {rect.x(), rect.y(), fraction * rect.width(), rect.height()};
        second = {rect.x() + fraction * rect.width(), rect.y(), rect.width() - fraction * rect.width(), rect.height()};
    } else {
        first = {rect.x(), rect.y(), rect.width(), fraction * rect.height()};
        second = {rect.x(), rect.y() + fraction * rect.height(), rect.width(), rect.height() - fraction * rect.height()};
    }
    reference(entries, begin, begin + k, first, out);
    reference(entries, begin + k, end, second, out);
}

// Exactly equal, not within QRectF's fuzzy tolerance.
bool same(const QRectF& a, const QRectF& b) {
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

struct LayoutCase {
    const char* what;
    QList<std::int64_t> sizes;
    QRectF area;
    QList<QRectF> frames;
};

TEST(DiskMapLayout, CutsTheAreaAsTheExamplesShow) {
    // The first case by numbers: half of 100 is 50, reached by the first entry alone, so it gets
    // 150 of the 300 points. The remaining 150 by 100 is still wide, and 30 of 50 is 0.6, which
    // gives 90 and leaves 60.
    const QList<LayoutCase> cases{
        {"50 30 20 wide", {50, 30, 20}, {0, 0, 300, 100}, {{0, 0, 150, 100}, {150, 0, 90, 100}, {240, 0, 60, 100}}},
        {"tall area cut top and bottom", {30, 20}, {0, 0, 100, 300}, {{0, 0, 100, 180}, {0, 180, 100, 120}}},
        {"two equal halves", {10, 10}, {0, 0, 200, 100}, {{0, 0, 100, 100}, {100, 0, 100, 100}}},
        {"a square is cut left and right first",
         {1, 1, 1, 1},
         {0, 0, 100, 100},
         {{0, 0, 50, 50}, {0, 50, 50, 50}, {50, 0, 50, 50}, {50, 50, 50, 50}}},
        {"a tie keeps the smaller group", {1, 2, 1}, {0, 0, 400, 100}, {{0, 0, 100, 100}, {100, 0, 200, 100}, {300, 0, 100, 100}}},
        {"a zero stops the growth", {1, 0, 1, 2}, {0, 0, 400, 40}, {{0, 0, 100, 40}, {100, 0, 0, 40}, {100, 0, 100, 40}, {200, 0, 200, 40}}},
        {"the last entry is always in the second group", {1, 1, 6}, {0, 0, 800, 10},
         {{0, 0, 100, 10}, {100, 0, 100, 10}, {200, 0, 600, 10}}},
        {"a total of zero cuts in the middle", {0, 0}, {0, 0, 100, 50}, {{0, 0, 50, 50}, {50, 0, 50, 50}}},
        {"one entry fills the area", {7}, {5, 6, 70, 80}, {{5, 6, 70, 80}}},
        {"no entry, no tile", {}, {0, 0, 10, 10}, {}},
    };
    for (const LayoutCase& c : cases) {
        const QList<DiskMap::Tile> tiles = DiskMap::layout(sized(c.sizes), c.area);
        // A different count ends the test here, before the loop could index past the end of
        // c.frames.
        ASSERT_EQ(tiles.size(), c.frames.size()) << c.what;
        for (qsizetype i = 0; i < tiles.size(); ++i) {
            EXPECT_TRUE(same(tiles[i].frame, c.frames[i])) << c.what << ", tile " << i;
            EXPECT_EQ(tiles[i].entry.url, QStringLiteral("/m/%1").arg(i)) << c.what;
        }
    }
}

TEST(DiskMapLayout, NeverProducesNaNFrames) {
    // All three lists add up to zero, the case in which a share cannot be computed by division.
    // The pieces stay at least as wide as they are high, so the cuts fall on x and width, the two
    // values checked.
    for (const QList<std::int64_t>& sizes : QList<QList<std::int64_t>>{{0, 0, 0}, {5, -5}, {0, 3, -3}}) {
        for (const DiskMap::Tile& tile : DiskMap::layout(sized(sizes), {0, 0, 300, 100})) {
            EXPECT_FALSE(std::isnan(tile.frame.x()) || std::isnan(tile.frame.width()));
        }
    }
}

// The prefix-sum search must take exactly the turns of the literal split,
// zeros, negatives, ties and skewed lists included.
TEST(DiskMapLayout, MatchesTheLiteralSplitOnRandomLists) {
    // The fixed seed repeats the same lists on each run, so a reported round can be reproduced.
    QRandomGenerator random(1234);
    for (int round = 0; round < 400; ++round) {
        const int n = 2 + int(random.bounded(60));
        QList<std::int64_t> sizes;
        for (int i = 0; i < n; ++i) {
            switch (random.bounded(6)) {
            case 0:
                sizes.append(0);
                break;
            case 1:
                sizes.append(-std::int64_t(random.bounded(50)));
                break;
            case 2:
                // The largest value is 2 to the 39th, and at most 61 entries are added, so sums
                // stay below 2 to the 53rd. Doubles hold such whole numbers exactly, which is why
                // an exact comparison is fair whatever the order of adding.
                sizes.append(std::int64_t(1) << random.bounded(40));
                break;
            default:
                sizes.append(1 + random.bounded(20));
            }
        }
        // Every third round is sorted from large to small, so descending lists are covered as well
        // as unordered ones.
        if (round % 3 == 0) std::sort(sizes.begin(), sizes.end(), std::greater<>());
        const QList<DiskEntry> entries = sized(sizes);
        const QRectF area(0, 0, 1 + random.bounded(1500), 1 + random.bounded(500));
        QList<QRectF> expected(entries.size());
        reference(entries, 0, entries.size(), area, expected);
        const QList<DiskMap::Tile> tiles = DiskMap::layout(entries, area);
        ASSERT_EQ(tiles.size(), expected.size());
        for (qsizetype i = 0; i < tiles.size(); ++i) {
            const QRectF& got = tiles[i].frame;
            const QRectF& want = expected[i];
            ASSERT_TRUE(same(got, want)) << "round " << round << ", tile " << i;
        }
    }
}

TEST(DiskMapLayout, DrawsOnlyTheFirst24PositiveEntries) {
    // Indexes 0 and 1 are not positive and drop out without using up a place. The 24 places
    // therefore go to indexes 2 to 25, and the last seven of the 33 entries are left out.
    QList<std::int64_t> sizes{0, -4, 9};
    for (int i = 0; i < 30; ++i) sizes.append(100 - i);
    const QList<DiskEntry> shown = DiskMap::shownEntries(sized(sizes));
    ASSERT_EQ(shown.size(), 24);
    EXPECT_EQ(shown.first().url, QStringLiteral("/m/2"));
    EXPECT_EQ(shown.last().url, QStringLiteral("/m/25"));
}

TEST(DiskMapLayout, WritesTextByTheFrameBeforeItsInset) {
    struct Case {
        QSizeF size;
        bool name;
        bool size_;
    };
    // Width must exceed 56 for any text: 56 gives none, 56.5 gives both. Height then decides: 25
    // is too low for the name, 26 is enough for it, and the size joins in at 46.
    const QList<Case> cases{
        {{56, 100}, false, false}, {{57, 25}, false, false}, {{57, 26}, true, false},
        {{57, 45}, true, false},   {{57, 46}, true, true},   {{56.5, 46}, true, true},
    };
    for (const Case& c : cases) {
        // The frame starts away from the origin, so its right and bottom edges differ from its
        // width and height and cannot stand in for them.
        const QRectF frame(QPointF(3, 4), c.size);
        EXPECT_EQ(DiskMap::showsName(frame), c.name) << c.size.width() << " x " << c.size.height();
        EXPECT_EQ(DiskMap::showsSize(frame), c.size_) << c.size.width() << " x " << c.size.height();
    }
}

}  // namespace
