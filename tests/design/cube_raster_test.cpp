/*
 * Checks how the cube is turned into grid cells and then into pixels. For coverage, a pose goes
 * through buildLayers and hitCells, which give each cell an owner; rasterize sorts the painted
 * cells into hollow ones and three tones per layer. The first tests count those cells and follow
 * the order in which they fill. The later ones draw a frame and read colours back, keeping away
 * from the ink lines. The last compares cells laid from images with squares drawn by Qt.
 */
#include "design/kestrin_cube.h"
#include "design/kestrin_cube_cells.h"
#include "design/kestrin_cube_internal.h"
#include "design/kestrin_tokens.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using KestrinCube::Frame;

struct Painted {
    std::size_t hollow = 0;
    std::array<std::size_t, 3> tones{};
    std::size_t total() const { return hollow + tones[0] + tones[1] + tones[2]; }
};

Painted count(const Frame& frame) {
    Painted painted;
    for (const auto& layer : frame.layers) {
        painted.hollow += layer.grid.size();
        for (std::size_t t = 0; t < 3; ++t) painted.tones[t] += layer.tones[t].size();
    }
    return painted;
}

// Counts the cells that lie under some layer, whether or not rasterize would paint them: 1470 for
// the solved cube, against 1002 painted. A negative owner marks a cell that no layer covers.
std::size_t covered(const KestrinCube::Pose& pose) {
    const QPointF o = KestrinCube::origin();
    const auto hits = KestrinCube::detail::hitCells(KestrinCube::detail::buildLayers(pose, o.x(), o.y()));
    std::size_t cells = 0;
    for (const auto owner : hits.owner) cells += owner >= 0 ? 1 : 0;
    return cells;
}

TEST(CubeRaster, NoiseIsMulberry32FromTheSeedItself) {
    const auto& noise = KestrinCube::noise();
    // Reference values from an independent implementation of the generator.
    EXPECT_DOUBLE_EQ(noise[0], 0.039354177890345454);
    EXPECT_DOUBLE_EQ(noise[1], 0.3777134194970131);
    // An entry far along the sequence also catches a drift in the generator's state that the first
    // two would miss.
    EXPECT_DOUBLE_EQ(noise[2490], 0.7530920230783522);
    for (const double value : noise) {
        EXPECT_GE(value, 0);
        EXPECT_LT(value, 1);
    }
}

TEST(CubeRaster, WalkRangeOfTheScatteredCube) {
    const auto range = KestrinCube::walkRange();
    // Column 2, row 38 and column 34, row 2.
    EXPECT_EQ(range.lowest, 0.32995391705069127);
    EXPECT_EQ(range.highest, 1.7038402457757296);
    // The walk adds the way right and the way up, each as a share of the canvas: 20 / 372 + 116 /
    // 420 = 0.054 + 0.276 = 0.330. A cell counts by its left and top edge, at 8 * column + 4 and 8
    // * row.
    EXPECT_EQ(range.lowest, (8 * 2 + 4) / 372.0 + (420 - 8 * 38) / 420.0);
    EXPECT_EQ(range.highest, (8 * 34 + 4) / 372.0 + (420 - 8 * 2) / 420.0);
}

TEST(CubeRaster, CellsCoveredByTheTwoBuiltInPoses) {
    EXPECT_EQ(covered(KestrinCube::pose(0)), 1522u);
    // The solved outline is 336 wide, with upright sides of 196 and a triangle 84 high at top and
    // bottom: 336 * 196 + 336 * 84 = 94080 square points, or 1470 cells of 8 by 8.
    EXPECT_EQ(covered(KestrinCube::pose(1)), 1470u);
}

TEST(CubeRaster, PaintedCellsPerToneOfTheTwoBuiltInPoses) {
    struct Case {
        double progress;
        std::size_t total;
        std::size_t hollow;
        std::array<std::size_t, 3> tones;
    };
    const Case cases[] = {
        {1, 1002, 0, {275, 361, 366}},
        {0, 597, 226, {52, 222, 97}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        const Painted painted = count(KestrinCube::rasterize(KestrinCube::pose(c.progress)));
        EXPECT_EQ(painted.total(), c.total);
        EXPECT_EQ(painted.hollow, c.hollow);
        EXPECT_EQ(painted.tones, c.tones);
    }
}

TEST(CubeRaster, HighRevealLeavesNoHollowCells) {
    // 1.17 is the solved pose's own reveal; 1.15 lies just below it and 3.0 far above, and neither
    // changes the number of cells.
    for (const double reveal : {1.15, 1.17, 3.0}) {
        KestrinCube::Pose pose = KestrinCube::pose(1);
        pose.reveal = reveal;
        const Painted painted = count(KestrinCube::rasterize(pose));
        EXPECT_EQ(painted.hollow, 0u) << reveal;
        EXPECT_EQ(painted.total(), 1002u) << reveal;
    }
}

TEST(CubeRaster, ScatteredCubeFillsFromTheBottomLeft) {
    const Frame frame = KestrinCube::rasterize(KestrinCube::pose(0));
    double filledWalk = 0;
    double hollowWalk = 0;
    std::size_t filled = 0;
    std::size_t hollow = 0;
    // Runs from 0 at the bottom left to 2 at the top right; y grows downwards, hence the
    // subtraction.
    const auto walk = [](QPointF corner) { return corner.x() / 372 + (420 - corner.y()) / 420; };
    for (const auto& layer : frame.layers) {
        for (const auto& cell : layer.grid) hollowWalk += walk(cell), ++hollow;
        for (const auto& tone : layer.tones) {
            for (const auto& cell : tone) filledWalk += walk(cell), ++filled;
        }
    }
    ASSERT_GT(filled, 0u);
    ASSERT_GT(hollow, 0u);
    // The hollow band sits further along the walk than the filled part.
    EXPECT_LT(filledWalk / filled, hollowWalk / hollow);
}

TEST(CubeRaster, CellsSitOnTheGridInsideTheirLayer) {
    const Frame frame = KestrinCube::rasterize(KestrinCube::pose(0.5));
    for (const auto& layer : frame.layers) {
        for (const auto& tone : layer.tones) {
            for (const QPointF& cell : tone) {
                // Doubles hold these small multiples of 8 exactly, so the remainder can be
                // compared with 0 without a tolerance.
                EXPECT_EQ(std::fmod(cell.x() - 4, 8), 0);
                EXPECT_EQ(std::fmod(cell.y(), 8), 0);
                EXPECT_GE(cell.x(), 4);
                EXPECT_LE(cell.x(), 372);
                EXPECT_LE(cell.y(), 416);
            }
        }
    }
}

QImage render(const Frame& frame) {
    QImage image(372, 420, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    KestrinCube::draw(frame, painter);
    painter.end();
    return image;
}

// Cells that touch the background keep their pixel under a line; their
// centres show ink, not their own colour.
bool clearOfInk(const Frame& frame, QPointF pixelCentre) {
    // Distance to the segment, not to its endless line: t is held between 0 and 1. For a segment
    // from (0, 0) to (10, 0), the point (13, 4) gives t = 1.3, held at 1, and a distance of 5. The
    // segment must have some length, or the division is by zero.
    const auto distance = [&](const KestrinCube::Segment& s) {
        const QPointF d = s.b - s.a;
        const double t = std::clamp(QPointF::dotProduct(pixelCentre - s.a, d) / QPointF::dotProduct(d, d), 0.0, 1.0);
        const QPointF q = s.a + d * t;
        return std::hypot(pixelCentre.x() - q.x(), pixelCentre.y() - q.y());
    };
    for (const auto& layer : frame.layers) {
        for (const auto& line : layer.lines) {
            if (distance(line) < 2.5) return false;
        }
    }
    for (const auto& piece : frame.outline) {
        if (distance(piece) < 3) return false;
    }
    return true;
}

TEST(CubeDraw, FilledCellsShowTheirToneOverTheWhiteBody) {
    const Frame frame = KestrinCube::rasterize(KestrinCube::pose(1));
    const QImage image = render(frame);
    std::size_t checked = 0;
    for (const auto& layer : frame.layers) {
        for (std::size_t tone = 0; tone < 3; ++tone) {
            for (const QPointF& cell : layer.tones[tone]) {
                const QPoint centre(static_cast<int>(cell.x()) + 4, static_cast<int>(cell.y()) + 4);
                // The pixel four in from the corner has its middle at 4.5, hence the half added
                // here. Cells near ink are skipped, so the exact comparison sees plain tone.
                if (!clearOfInk(frame, QPointF(centre) + QPointF(0.5, 0.5))) continue;
                ASSERT_EQ(image.pixelColor(centre), KestrinCube::pixelColors()[tone]) << cell.x() << ", " << cell.y();
                ++checked;
            }
        }
    }
    // Keeps the skip above from emptying the test: more than 900 of the 1002 cells have to be
    // compared.
    EXPECT_GT(checked, 900u);
    EXPECT_EQ(image.pixelColor(5, 5).alpha(), 0);      // outside the silhouette
    EXPECT_EQ(image.pixelColor(184, 401), Kestrin::ink());  // the outline just above the tip
}

TEST(CubeDraw, HollowCellsAreOutlinedWithTheBodyShowingThrough) {
    const Frame frame = KestrinCube::rasterize(KestrinCube::pose(0));
    const QImage image = render(frame);
    std::size_t checked = 0;
    for (const auto& layer : frame.layers) {
        for (const QPointF& cell : layer.grid) {
            const int x = static_cast<int>(cell.x());
            const int y = static_cast<int>(cell.y());
            if (!clearOfInk(frame, QPointF(x + 4.5, y + 4.5))) continue;
            ASSERT_EQ(image.pixelColor(x + 4, y + 4), QColor(Qt::white)) << x << ", " << y;
            // The 1-point outline straddles the pixel edge at x + 1.5.
            const QColor ring = image.pixelColor(x + 1, y + 4);
            // The stroke covers part of this pixel, so its exact shade is left open and it need
            // just be darker than the white body.
            EXPECT_LT(ring.red(), 255) << x << ", " << y;
            ++checked;
        }
    }
    EXPECT_GT(checked, 200u);
}

// The cells laid from images against the squares Qt draws in place, over
// the white body, where the stage draws them: a hollow and a filled cell of
// each tone side by side, so that their antialiased edges share pixels, at
// scales of the stage's cube times the screen's pixel ratio (4/7 puts edges
// on sixty-fourths of a pixel exactly; past 1 the outlines are Qt's own)
// and at places across and down a fraction of a pixel apart.
TEST(CubeDraw, CellsFromImagesStayWithinTwoLevelsOfQtsOwnSquares) {
    std::vector<QPointF> hollow;
    std::array<std::vector<QPointF>, 3> tones;
    for (int row = 0; row < 12; ++row) {
        for (int column = 0; column < 16; ++column) {
            const QPointF corner(4 + 8 * column, 8 * row);
            // Kinds run along the rows and shift by one per row, so a cell's neighbours across and
            // down are of another kind; the 192 cells make 48 of each.
            const int kind = (row + column) % 4;
            (kind == 3 ? hollow : tones[static_cast<std::size_t>(kind)]).push_back(corner);
        }
    }
    const auto render = [&](double scale, QPointF place, bool fromImages, KestrinCube::CellPainter& cells) {
        QImage image(140, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Moved before scaling, so place counts in pixels of the image; the other way round it
        // would be multiplied by the scale.
        painter.translate(place);
        painter.scale(scale, scale);
        if (fromImages) {
            cells.paint(painter, hollow, tones);
        } else {
            painter.setRenderHint(QPainter::Antialiasing, true);
            QPen pen(KestrinCube::hollowColor(), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            pen.setMiterLimit(10);
            painter.setPen(pen);
            // A pen of 1 around a square of 6 reaches from 0.5 to 7.5, the same extent as the
            // filled square of 7 below.
            for (const QPointF& c : hollow) painter.drawRect(QRectF(c.x() + 1, c.y() + 1, 6, 6));
            painter.setPen(Qt::NoPen);
            for (std::size_t tone = 0; tone < 3; ++tone) {
                painter.setBrush(KestrinCube::pixelColors()[tone]);
                for (const QPointF& c : tones[tone]) painter.drawRect(QRectF(c.x() + 0.5, c.y() + 0.5, 7, 7));
            }
        }
        return image;
    };
    // The second and last scales are the first times 1.25 and 1.5.
    for (const double scale : {0.7352380952380952, 0.9190476190476191, 4.0 / 7, 2.0 / 3 * 1.25, 1.1028571428571428}) {
        // One painter for all the places, as the stage keeps one.
        KestrinCube::CellPainter cells;
        // The steps stay inside one pixel: from about 0.714 to 0.931 across and from 0.429 to
        // 0.858 down.
        for (int step = 0; step < 8; ++step) {
            // At 4/7, 5/7 across and 3/7 down put some edges on whole sixty-fourths.
            const QPointF place(5.0 / 7 + 0.031 * step, 3.0 / 7 + 0.0613 * step);
            SCOPED_TRACE(testing::Message() << "scale " << scale << " down " << place.y());
            const QImage qt = render(scale, place, false, cells);
            const QImage laid = render(scale, place, true, cells);
            int largest = 0;
            int edges = 0;
            for (int y = 0; y < qt.height(); ++y) {
                for (int x = 0; x < qt.width(); ++x) {
                    const QColor a = qt.pixelColor(x, y);
                    const QColor b = laid.pixelColor(x, y);
                    largest = std::max({largest, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                        std::abs(a.blue() - b.blue())});
                    // Counts blended pixels and hollow strokes: whatever is neither the white body
                    // nor a plain tone.
                    if (a != QColor(Qt::white) && a != KestrinCube::pixelColors()[0] &&
                        a != KestrinCube::pixelColors()[1] && a != KestrinCube::pixelColors()[2])
                        ++edges;
                }
            }
            EXPECT_LE(largest, 2);
            EXPECT_GT(edges, 500);  // the comparison reaches the cells' antialiased edges
        }
    }
}

}  // namespace
