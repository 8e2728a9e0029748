/*
 * Checks the stage that shows a title, a draggable cube and a patterned band of 8 point cells
 * below its panel. Most tests run on a stepped clock with seeded randomness, so a frame happens
 * only when the test asks for it and sparkles and motion repeat exactly. They show the stage in a
 * Host first, because the scene does not exist before that, then step frames and compare the
 * scene's state with grabbed pixels. The hidden-stage test uses real time instead, since it is
 * about the timer itself. The last test covers the motion preference, which is read on another
 * thread.
 */
#include "design/kestrin_cube.h"
#include "design/kestrin_stage.h"
#include "design/kestrin_stage_canvas.h"
#include "design/kestrin_tokens.h"
#include "design/motion_preference.h"
#include "platform/clock.h"
#include "tests/design/design_test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace {

using designtest::Host;
using designtest::pixel;
using Kind = KestrinScene::DragMode::Kind;

// Length of one stepped frame in seconds, the same 30 a second that the running stage may not
// exceed.
constexpr double frame = 1.0 / 30;

TEST(StageGeometry, PlacesTheCubeAndSizesTheBand) {
    struct Case {
        double width;
        double panel;
        double side;
        double cubeX;
        int columns;
    };
    // The side is 0.8 of the panel, capped at 380: 400 gives 320, while 476 would give 380.8 and
    // is cut. The cube's middle sits at 0.74 of the width, so cubeX is 740 less half the cube's
    // width for 1000 points. Columns are the width over 8, rounded up, plus one: 1000 gives 126,
    // and 7 gives 2.
    const Case cases[] = {
        {1000, 400, 320, -0.5 * 372 * (320 / 420.0) + 740, 126},
        {1200, 400, 320, -0.5 * 372 * (320 / 420.0) + 888, 151},
        // Past 475 points of panel the cube stops growing.
        {1000, 476, 380, -0.5 * 372 * (380 / 420.0) + 740, 126},
        {1000, 900, 380, -0.5 * 372 * (380 / 420.0) + 740, 126},
        {7, 300, 240, -0.5 * 372 * (240 / 420.0) + 0.74 * 7, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.panel);
        const auto g = KestrinStageGeometry::of(c.width, c.panel);
        EXPECT_DOUBLE_EQ(g.side, c.side);
        EXPECT_DOUBLE_EQ(g.scale, c.side / 420);
        EXPECT_DOUBLE_EQ(g.cubeWidth, 372 * c.side / 420);
        EXPECT_NEAR(g.cubeX, c.cubeX, 1e-9);
        EXPECT_EQ(g.columns, c.columns);
        // The solved cube's lowest point stands 12 points into the band: its second row.
        const double tipY = g.cubeY + KestrinCube::tip().y() * g.scale;
        EXPECT_NEAR(tipY, c.panel + 12, 1e-9);
        // tipColumn counts in cells of 8 points and need not be whole, so it is multiplied back
        // into points before it is compared with the cube's position.
        EXPECT_NEAR(g.tipColumn * 8, g.cubeX + 184 * g.scale, 1e-9);
    }
    const auto g = KestrinStageGeometry::of(1000, 400);
    EXPECT_NEAR(g.scale, 0.7619, 1e-4);
    EXPECT_NEAR(g.cubeWidth, 283.4, 0.05);
    EXPECT_NEAR(g.cubeX, 598.3, 0.05);
}

// A stage on a clock that moves only when the test says so.
struct SteppedStage {
    // Fixes everything that could differ between runs: time, random numbers and the reduced-motion
    // setting. The panel height of 400 is what the tests below rely on when they place the band at
    // y = 400.
    explicit SteppedStage(bool working = false, bool done = false, bool reduceMotion = false) {
        KestrinStage::Options options;
        // The stage keeps reading time through this pointer, so a SteppedStage must stay where it
        // was built and must not be copied or moved while its stage is in use.
        options.clock = [this] {
            ++reads;
            return clock;
        };
        options.random = KestrinRandom::seeded(11);
        options.reduceMotion = reduceMotion;
        stage = new KestrinStage(QStringLiteral("Clean"), QStringLiteral("Find what takes the space."), working, done,
                                 nullptr, options);
        stage->setPanelHeight(400);
    }

    // Advances the clock one frame at a time and draws each step, so run(2) makes 60 frames rather
    // than one jump of two seconds.
    void run(double seconds) {
        const double end = clock + seconds;
        // Adding 1/30 again and again leaves a tiny rounding error. The margin keeps a clock that
        // is just short of the end from taking one frame too many.
        while (clock < end - 1e-9) {
            clock += frame;
            stage->advanceFrame();
        }
    }

    KestrinStageCanvas* canvas() const { return stage->findChild<KestrinStageCanvas*>(); }

    double clock = 500;
    int reads = 0;
    KestrinStage* stage = nullptr;
};

TEST(Stage, ShownStageLaysOutItsBandAndKeepsItUntilTheWidthChanges) {
    SteppedStage s(true, false);
    EXPECT_EQ(s.stage->scene(), nullptr);  // made when first shown
    Host host(Appearance::light, s.stage, QSize(1000, 520));
    ASSERT_NE(s.stage->scene(), nullptr);
    // A reference, so the checks further down see the scene's current state and not a copy from
    // this moment.
    const auto& state = s.stage->scene()->state();
    EXPECT_EQ(state.visibleColumns, 126);
    EXPECT_NEAR(state.tipColumn, KestrinStageGeometry::of(1000, 400).tipColumn, 1e-9);

    s.run(2);
    const auto sparkles = state.pulses.size();
    ASSERT_GT(sparkles, 0u);
    // Taller, or redrawn, at the same width: the sparkles live on.
    s.stage->resize(1000, 560);
    s.stage->update();
    QApplication::processEvents();
    EXPECT_EQ(state.pulses.size(), sparkles);

    // A new width changes the number of columns, so the band is laid out afresh, 1200 / 8 + 1 =
    // 151, and the running sparkles are dropped. The checks follow without processing events, so
    // this must happen within the resize.
    s.stage->resize(1200, 560);
    EXPECT_EQ(state.visibleColumns, 151);
    EXPECT_TRUE(state.pulses.empty());
}

TEST(Stage, HiddenStageDoesNotTick) {
    std::atomic<int> reads{0};
    KestrinStage::Options options;
    options.clock = [&reads] {
        ++reads;
        return platform::uptime();
    };
    options.reduceMotion = false;
    auto* stage = new KestrinStage(QStringLiteral("Clean"), QString(), true, false, nullptr, options);
    Host host(Appearance::light, stage, QSize(800, 420));
    EXPECT_TRUE(stage->ticking());

    // Shown: frames come, never faster than 30 a second.
    const int before = reads.load();
    QElapsedTimer waited;
    // Started after the count was taken, and read again after the wait, because qWait can last
    // longer than asked. For exactly 340 ms the limit is 340 * 30 / 1000 + 1 = 11 in whole
    // numbers.
    waited.start();
    QTest::qWait(340);
    const int frames = reads.load() - before;
    EXPECT_GT(frames, 0);
    EXPECT_LE(frames, waited.elapsed() * 30 / 1000 + 1);

    host.window()->hide();
    EXPECT_FALSE(stage->ticking());
    const double last = stage->scene()->state().last;
    const int hiddenReads = reads.load();
    // Long enough for about six frames at 30 a second, so a timer left running would show up as
    // extra clock reads.
    QTest::qWait(200);
    EXPECT_EQ(reads.load(), hiddenReads);
    EXPECT_EQ(stage->scene()->state().last, last);

    // Showing the window again has to restart the ticking by itself, and the scene's time must
    // move on from where it stood.
    host.window()->show();
    EXPECT_TRUE(stage->ticking());
    QTest::qWait(100);
    EXPECT_GT(stage->scene()->state().last, last);
}

TEST(Stage, BandShowsThePatternUnderThePanel) {
    SteppedStage s;
    Host host(Appearance::light, s.stage, QSize(1000, 520));
    const QImage image = Host::grab(s.stage);
    const QColor page = Kestrin::canvas(Kestrin::Scheme::light);
    // The left half: no cube over the band there, and no sparkles without work.
    for (int row = 0; row < 15; ++row) {
        // Sixty columns end at 480, left of the cube, which starts near 598 at this size. Fifteen
        // rows of 8 fill the 120 points between the panel at 400 and the bottom at 520. Adding 4
        // samples the centre of a cell, away from its edges.
        for (int column = 0; column < 60; ++column) {
            const QColor expected = KestrinScene::blue(row, column) ? Kestrin::blue() : page;
            ASSERT_EQ(pixel(image, column * 8 + 4, 400 + row * 8 + 4), expected) << row << ", " << column;
        }
    }
}

// A sparkle goes two ways: a blue cell fades toward the flash colour, an empty one toward blue.
// The flash is ink in the dark scheme and paper in the light one.
TEST(Stage, SparklesFlashInThePagesColour) {
    struct Case {
        Appearance appearance;
        QColor flash;
        QColor page;
    };
    const Case cases[] = {
        {Appearance::dark, Kestrin::ink(), Kestrin::canvas(Kestrin::Scheme::dark)},
        {Appearance::light, Kestrin::paper(), Kestrin::canvas(Kestrin::Scheme::light)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.appearance).toStdString());
        SteppedStage s(true, false);
        Host host(c.appearance, s.stage, QSize(1000, 520));
        s.run(3);
        const QImage image = Host::grab(s.stage);
        const QRect cube = s.canvas()->geometry();
        int onBlue = 0;
        int onEmpty = 0;
        // No frame is stepped between the grab and this call, so the mixes belong to the same
        // moment as the image.
        for (const auto& mix : s.stage->scene()->activeMixes(s.stage->frameTime())) {
            // Cells are numbered row by row with 126 columns, the count for a width of 1000. Cell
            // 130 is row 1, column 4, with its centre at (36, 412). Another width in this test
            // would need another divisor.
            const int row = mix.cell / 126;
            const int column = mix.cell % 126;
            const QPoint centre(column * 8 + 4, 400 + row * 8 + 4);
            // The cube's canvas lies over the band, so a cell centre inside it may show the cube
            // instead of the sparkle.
            if (cube.contains(centre)) continue;
            const bool blue = KestrinScene::blue(row, column);
            const QColor expected = blue ? designtest::over(c.flash, mix.mix, Kestrin::blue())
                                         : designtest::over(Kestrin::blue(), mix.mix, c.page);
            EXPECT_TRUE(designtest::near(pixel(image, centre.x(), centre.y()), expected))
                << row << ", " << column << " at " << mix.mix;
            ++(blue ? onBlue : onEmpty);
        }
        // Guards against an empty pass: with no active sparkles the loop would check nothing and
        // still succeed.
        EXPECT_GT(onBlue, 5);
        EXPECT_GT(onEmpty, 5);
    }
}

TEST(Stage, LandedCubeStandsTwelvePointsIntoTheBand) {
    SteppedStage s(false, true);
    Host host(Appearance::light, s.stage, QSize(1000, 520));
    s.run(4);
    ASSERT_TRUE(s.stage->scene()->state().landed);
    // Step to a frame where the cube rests (no hover, no bounce).
    for (int n = 0; n < 120 && std::abs(s.stage->scene()->offset(s.stage->frameTime())) > 0.05; ++n) s.run(frame);
    ASSERT_LE(std::abs(s.stage->scene()->offset(s.stage->frameTime())), 0.05);

    const QImage image = Host::grab(s.stage);
    const auto g = s.stage->stageGeometry();
    // Scans the single pixel column through the tip from top to bottom, so the last match is the
    // lowest ink. The tolerance of 40 accepts softened edge pixels, and -1 remains when nothing
    // matches, which fails the lower limit.
    const int x = static_cast<int>(std::lround(g.cubeX + KestrinCube::tip().x() * g.scale));
    int lowestInk = -1;
    for (int y = 0; y < image.height(); ++y) {
        if (designtest::near(pixel(image, x, y), Kestrin::ink(), 40)) lowestInk = y;
    }
    // The outline's half width reaches a point below the tip itself.
    EXPECT_GE(lowestInk, 400 + 11);
    // The tip is meant to stand at 412, so rows 411 to 414 leave room for rounding and for the
    // outline.
    EXPECT_LE(lowestInk, 400 + 14);
}

// Left-button mouse events at local points of `target`.
void send(QWidget* target, QEvent::Type type, QPointF local) {
    // Qt separates the button that caused an event from those held during it. A move is caused by
    // none while the left one is held; a release is caused by the left one, which is then no
    // longer held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, local, target->mapToGlobal(local), button, buttons, Qt::NoModifier);
    // sendEvent delivers at once and returns after handling, so callers can check the scene on the
    // next line and the event may live on the stack.
    QApplication::sendEvent(target, &event);
}

// A point well inside the wanted part of the cube: the middle one of those
// on a 4-point grid.
std::optional<QPointF> pointWellInside(const KestrinCube::Pose& pose, KestrinCube::LayerHit wanted) {
    // Points are collected row by row, so the middle entry comes from a middle row of the part,
    // away from its top and bottom edges. Returns nothing when the pose does not show the wanted
    // part at all.
    std::vector<QPointF> found;
    for (double y = 2; y < 420; y += 4) {
        for (double x = 2; x < 372; x += 4) {
            if (KestrinCube::layer({x, y}, pose) == wanted) found.emplace_back(x, y);
        }
    }
    if (found.empty()) return std::nullopt;
    return found[found.size() / 2];
}

TEST(Stage, DragsStartInCubeAreaPointsAtAnySize) {
    for (const QSize size : {QSize(1000, 520), QSize(640, 420)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        struct Case {
            KestrinCube::LayerHit on;
            QPointF travel;
            KestrinScene::DragMode mode;
        };
        // A sideways drag on the top spins the whole cube, while the same drag on the side of
        // layer 1 twists that layer alone. The 4 points of vertical travel are small enough
        // against 30 not to turn it into a tilt.
        const Case cases[] = {
            {{2, true}, {30, 4}, {Kind::spin, 0}},
            {{1, false}, {-30, 4}, {Kind::twist, 1}},
        };
        for (const Case& c : cases) {
            SteppedStage s;
            // Leaves 120 points for the band, so the panels are 400 and 300 high and the cube is
            // drawn at two scales.
            s.stage->setPanelHeight(size.height() - 120);
            Host host(Appearance::light, s.stage, size);
            KestrinScene* scene = s.stage->scene();
            const auto start = pointWellInside(scene->pose(s.clock), c.on);
            ASSERT_TRUE(start.has_value());
            KestrinStageCanvas* canvas = s.canvas();
            // The canvas's local point of that cube-area point, by inverting its mapping.
            const QPointF zero = canvas->toCubeArea({0, 0});
            const double perPoint = canvas->toCubeArea({1, 0}).x() - zero.x();
            // The mapping is a shift plus one scale for both axes, so two probes are enough to
            // undo it. With a panel of 400 one canvas point is 420 / 320 = 1.3125 cube-area
            // points, and with 300 it is 1.75.
            const QPointF local = (*start - zero) / perPoint;
            ASSERT_NEAR(perPoint, 420 / (size.height() - 120.0) / 0.8, 1e-9);

            send(canvas, QEvent::MouseButtonPress, local);
            send(canvas, QEvent::MouseMove, local + c.travel / 2);
            send(canvas, QEvent::MouseMove, local + c.travel);
            ASSERT_TRUE(scene->state().dragMode.has_value());
            EXPECT_EQ(*scene->state().dragMode, c.mode);
            if (c.mode.kind == Kind::spin) {
                // Every point of travel turns 0.6, measured in canvas points and not scaled by the
                // cube's size: 30 gives 18 at both sizes, and -30 gives -18 for the twist.
                EXPECT_NEAR(scene->state().yaw, c.travel.x() * 0.6, 1e-9);
            } else {
                EXPECT_NEAR(scene->state().twist[1], c.travel.x() * 0.6, 1e-9);
            }
            send(canvas, QEvent::MouseButtonRelease, local + c.travel);
            EXPECT_FALSE(scene->state().dragMode.has_value());
        }
    }
}

TEST(Stage, AClickIsNoDrag) {
    SteppedStage s;
    Host host(Appearance::light, s.stage, QSize(1000, 520));
    KestrinStageCanvas* canvas = s.canvas();
    send(canvas, QEvent::MouseButtonPress, {100, 100});
    // One point each way is a distance of about 1.4, below the two that start a drag, so the scene
    // never hears of it.
    send(canvas, QEvent::MouseMove, {101, 101});
    EXPECT_FALSE(s.stage->scene()->state().dragMode.has_value());
    send(canvas, QEvent::MouseButtonRelease, {101, 101});
    // Two points of travel make a drag, which the scene leaves undecided below six.
    send(canvas, QEvent::MouseButtonPress, {100, 100});
    send(canvas, QEvent::MouseMove, {103, 100});
    ASSERT_TRUE(s.stage->scene()->state().dragMode.has_value());
    EXPECT_EQ(s.stage->scene()->state().dragMode->kind, Kind::undecided);
    send(canvas, QEvent::MouseButtonRelease, {103, 100});
    EXPECT_FALSE(s.stage->scene()->state().dragMode.has_value());
    // A drag that ended undecided must leave the cube as it was.
    EXPECT_EQ(s.stage->scene()->state().yaw, 0);
}

TEST(Stage, CubeOffersAnOpenHandAndTellsHowToDrag) {
    SteppedStage s;
    Host host(Appearance::light, s.stage, QSize(1000, 520));
    const KestrinStageCanvas* canvas = s.canvas();
    EXPECT_EQ(canvas->cursor().shape(), Qt::OpenHandCursor);
    EXPECT_EQ(canvas->toolTip(),
              QStringLiteral("Drag sideways on a layer to twist it, on the top to spin the cube, up or down to tilt it"));
    // The cube is drawn over the copy.
    const QList<QWidget*> children = s.stage->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // Qt paints sibling widgets in the order of the child list, so the last child is on top and
    // also gets the mouse first.
    EXPECT_EQ(children.last(), canvas);
}

TEST(Stage, TitleIsAHeadingAndTheCubeIsSilent) {
    SteppedStage s;
    Host host(Appearance::light, s.stage, QSize(1000, 520));
    // Found by object name, so renaming the title widget breaks this lookup.
    auto* title = s.stage->findChild<QWidget*>(QStringLiteral("kestrinStageTitle"));
    ASSERT_NE(title, nullptr);
    QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(title);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->role(), QAccessible::Heading);
    EXPECT_FALSE(heading->text(QAccessible::Name).isEmpty());

    QAccessibleInterface* cube = QAccessible::queryAccessibleInterface(s.canvas());
    ASSERT_NE(cube, nullptr);
    // The cube is decoration to a screen reader: it has an interface, but one marked invisible and
    // without a name.
    EXPECT_TRUE(cube->state().invisible);
    EXPECT_TRUE(cube->text(QAccessible::Name).isEmpty());
}

TEST(MotionPreference, ReadsOnceOffTheGuiThreadAndWaitsForTheAnswer) {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> reads{0};
    // The reader blocks until the test releases it, which makes the time before the answer long
    // enough to examine. If start() read on the calling thread, the test would hang here, because
    // the release comes later on that same thread.
    Kestrin::MotionPreference preference([&]() -> std::optional<bool> {
        ++reads;
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return release; });
        return true;
    });
    EXPECT_EQ(preference.reduceMotion(), std::nullopt);
    preference.start();
    // The second call must not start another read; the count of 1 at the end proves it.
    preference.start();
    EXPECT_EQ(preference.reduceMotion(), std::nullopt);  // the reader is still blocked
    // A wait that runs out reports false and leaves the answer open, so the later wait can still
    // succeed.
    EXPECT_FALSE(preference.waitForAnswer(std::chrono::milliseconds(10)));
    {
        // The flag changes under the mutex, so the reader cannot test it, find it false and then
        // miss the notification before it starts to wait.
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    EXPECT_TRUE(preference.waitForAnswer(std::chrono::seconds(10)));
    EXPECT_EQ(preference.reduceMotion(), true);
    EXPECT_EQ(reads.load(), 1);

    // A desktop with nothing to say means full motion.
    Kestrin::MotionPreference silent([] { return std::optional<bool>(); });
    silent.start();
    // Keeps the event loop running for up to two seconds until an answer exists. A reader that
    // returns nothing must end as false, which differs from the empty value that means no answer
    // yet.
    QTRY_VERIFY_WITH_TIMEOUT(silent.reduceMotion().has_value(), 2000);
    EXPECT_EQ(silent.reduceMotion(), false);
}

}  // namespace
