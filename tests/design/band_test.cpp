#include "design/kestrin_band.h"
#include "design/kestrin_cube.h"
#include "design/kestrin_stage.h"
#include "design/kestrin_tokens.h"
#include "tests/design/design_test_support.h"

#include <QApplication>
#include <QPainter>
#include <QBackingStore>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using designtest::Host;

// A picture of `size` points at `ratio` device pixels per point, filled with
// the page's colour.
QImage canvas(QSize size, double ratio) {
    QImage image(static_cast<int>(std::ceil(size.width() * ratio)), static_cast<int>(std::ceil(size.height() * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Kestrin::paper());
    return image;
}

// The band as it was painted before its pattern was cached: one antialiased
// path per row, then one square per sparkle.
void paintSmoothly(QPainter& painter, int top, int columns, int first, const std::vector<KestrinScene::Mix>& mixes,
                   const QColor& flash) {
    painter.save();
    painter.translate(0, top);
    KestrinBand::paintPatternSmooth(painter, columns, first);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const KestrinScene::Mix& mix : mixes) {
        const int row = mix.cell / columns;
        const int k = mix.cell % columns;
        if (row >= KestrinScene::bandRows) continue;
        const QColor colour = Kestrin::withOpacity(KestrinScene::blue(row, first + k) ? flash : Kestrin::blue(), mix.mix);
        painter.fillRect(QRectF(k * 8, row * 8, 8, 8), colour);
    }
    painter.restore();
}

TEST(StageBand, PaintsTheSamePixelsAsTheSmoothPathsAtEveryPixelRatio) {
    struct Case {
        double ratio;
        QPointF offset;  // of the stage in the window being painted
        int top;         // of the band in the stage
        int columns;
        int first;
        bool wholePixels;
    };
    // One band paints every case in turn, so each change of width, first
    // column or ratio must bring a fresh pattern.
    const Case cases[] = {
        {1, {0, 0}, 386, 151, 0, true},
        {1, {0, 52}, 0, 151, 0, true},
        {1, {0, 52}, 0, 40, 0, true},
        {1, {0, 52}, 0, 40, 7, true},
        {2, {0, 0}, 386, 151, 0, true},
        {2, {3, 52}, 387, 40, 7, true},
        {3, {0, 0}, 386, 40, 7, true},
        {1.5, {0, 0}, 386, 40, 7, true},
        // Cells of 12 pixels from half-way into a pixel: every row edge too.
        {1.5, {0, 0}, 385, 40, 7, false},
        // Cells of 10 pixels, but the band starts half-way into a pixel.
        {1.25, {0, 0}, 386, 40, 7, false},
        {1.25, {0, 2}, 386, 40, 7, true},
        // Cells of 8.8 pixels: no edge but the first is whole.
        {1.1, {0, 0}, 0, 40, 7, false},
        {1, {0.5, 0}, 0, 40, 7, false},
    };
    const std::vector<KestrinScene::Mix> mixes{
        {0, 1.0},     // a blue cell of the solid top row, fully flashed
        {39, 0.5},    // the top row's last cell
        {40 * 9 + 3, 0.25},
        {40 * 14 + 39, 0.75},  // the last cell of the last row
        {40 * 15, 1.0},        // below the band: never painted
    };
    // A mix over an empty cell as well as over blue ones.
    ASSERT_FALSE(KestrinScene::blue(9, 7 + 3));
    ASSERT_TRUE(KestrinScene::blue(0, 7));

    KestrinBand band;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ratio " << c.ratio << ", stage at " << c.offset.x() << ","
                                        << c.offset.y() << ", top " << c.top << ", " << c.columns << " columns from "
                                        << c.first);
        const QSize size(c.columns * 8 + 8, c.top + 130 + 60);
        const QColor flash = Kestrin::ink();

        QImage smooth = canvas(size, c.ratio);
        QPainter reference(&smooth);
        reference.translate(c.offset);
        paintSmoothly(reference, c.top, c.columns, c.first, mixes, flash);
        reference.end();

        QImage cached = canvas(size, c.ratio);
        QPainter painter(&cached);
        painter.translate(c.offset);
        painter.translate(0, c.top);
        EXPECT_EQ(KestrinBand::cellsOnWholePixels(painter.deviceTransform()), c.wholePixels);
        painter.translate(0, -c.top);
        band.paint(painter, c.top, c.columns, c.first, mixes, flash);
        painter.end();
        EXPECT_TRUE(cached == smooth);

        if (!c.wholePixels) {
            // Where cells straddle pixels, hard-edged runs would show: the
            // smooth paths are kept there for a reason.
            QImage runs = canvas(size, c.ratio);
            QPainter hard(&runs);
            hard.translate(c.offset + QPointF(0, c.top));
            KestrinBand::paintPatternRuns(hard, c.columns, c.first);
            hard.end();
            QImage pattern = canvas(size, c.ratio);
            QPainter soft(&pattern);
            soft.translate(c.offset + QPointF(0, c.top));
            KestrinBand::paintPatternSmooth(soft, c.columns, c.first);
            soft.end();
            EXPECT_FALSE(runs == pattern);

            // Two blue cells one above the other meet without a seam, even
            // where the edge between them falls inside a device pixel.
            int edges = 0;
            for (int row = 0; row + 1 < KestrinScene::bandRows; ++row) {
                for (int k = 0; k < c.columns; ++k) {
                    if (!KestrinScene::blue(row, c.first + k) || !KestrinScene::blue(row + 1, c.first + k)) continue;
                    const double edge = (c.offset.y() + c.top + (row + 1) * 8) * c.ratio;
                    const int x = static_cast<int>((c.offset.x() + k * 8 + 4) * c.ratio);
                    EXPECT_EQ(pattern.pixelColor(x, static_cast<int>(std::floor(edge))), Kestrin::blue())
                        << "row " << row << ", column " << k;
                    ++edges;
                    break;
                }
            }
            EXPECT_GT(edges, 0);
        }
    }
}

// A stage in a window on a clock of the test's, stepped a frame at a time,
// with each frame's repaint done before the next.
struct ShownStage {
    ShownStage(bool working, bool done, bool reduceMotion) {
        KestrinStage::Options options;
        options.clock = [this] { return clock; };
        options.random = KestrinRandom::seeded(3);
        options.reduceMotion = reduceMotion;
        stage = new KestrinStage(QStringLiteral("Analyze"), QStringLiteral("Every folder measured."), working, done,
                                 nullptr, options);
        stage->setPanelHeight(386);
        host = std::make_unique<Host>(Appearance::dark, stage, QSize(1000, 386 + KestrinStage::bandHeight + 40));
    }

    void run(double seconds) {
        for (double end = clock + seconds; clock < end;) {
            clock += 1.0 / 30;
            stage->advanceFrame();
            QApplication::processEvents();
        }
    }

    // What is on screen is what the frames repainted, a piece at a time; it
    // must be what a full paint of the same frame shows.
    void expectFullPaint(const char* when) const {
        SCOPED_TRACE(when);
        QApplication::processEvents();
        // The window's backing store is what the repaints left on screen.
        // (The offscreen screen's own grab cuts it to the window's size in
        // points, so it is read directly.)
        QPaintDevice* store = host->window()->backingStore()->paintDevice();
        ASSERT_EQ(store->devType(), QInternal::Image);
        const QImage screen = static_cast<QImage*>(store)->convertToFormat(QImage::Format_RGB32);
        const QImage full = host->window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(screen.size(), full.size());
        int differing = 0;
        QRect where;
        for (int y = 0; y < full.height(); ++y) {
            const auto* shown = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
            const auto* painted = reinterpret_cast<const QRgb*>(full.constScanLine(y));
            for (int x = 0; x < full.width(); ++x) {
                if (shown[x] == painted[x]) continue;
                ++differing;
                where |= QRect(x, y, 1, 1);
            }
        }
        EXPECT_EQ(differing, 0) << "in " << where.width() << "x" << where.height() << " at " << where.x() << ","
                                << where.y();
    }

    double clock = 500;
    KestrinStage* stage = nullptr;
    std::unique_ptr<Host> host;
};

TEST(StageRepaint, PiecewiseRepaintsShowWhatAFullPaintShows) {
    // Working: layers sway, turn and drift, sparkles come and go. Then done:
    // the cube assembles, lands with a ring of sparkles, lifts and slams.
    ShownStage s(true, false, false);
    s.run(3);
    s.expectFullPaint("working");
    s.stage->setWorking(false);
    s.stage->setDone(true);
    s.run(2.5);
    s.expectFullPaint("landing");
    // Landed, the pose stays: the cube lifts and slams as one piece, painted
    // from the same drawing, often by less than a pixel a frame. Every frame
    // is looked at, since the next move of the canvas would hide a miss.
    for (int frame = 0; frame < 90 && !testing::Test::HasFailure(); ++frame) {
        s.run(1.0 / 30);
        s.expectFullPaint("landed");
    }
}

TEST(StageRepaint, ACubeSpunWhereItStandsLeavesNoTrace) {
    // Without motion the solved cube neither bobs nor sparkles: only its
    // pose changes, inside a canvas that stays where it is.
    ShownStage s(false, true, true);
    s.run(1);
    KestrinScene* scene = s.stage->scene();
    ASSERT_NE(scene, nullptr);
    // From its widest, seen on a corner, to a side seen squarely: narrower.
    const QPointF top(184, 124);
    ASSERT_EQ(KestrinCube::layer(top, scene->pose(s.clock)), (KestrinCube::LayerHit{2, true}));
    scene->drag(top, QSizeF(45 / KestrinScene::dragDegreesPerPoint, 0), s.clock);
    s.run(0.1);
    s.expectFullPaint("spun by 45 degrees");
    scene->endDrag();
    s.run(2);
    s.expectFullPaint("settled");
}

}  // namespace
