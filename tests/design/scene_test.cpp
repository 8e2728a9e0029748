/*
 * Drives the cube scene on a fake clock and checks its state after chosen frames, so that time
 * constants can be compared with their formulas. A test moves the clock, calls tick with the
 * working and done flags and reads the state, or asks pose, offset and activeMixes for the values
 * at a given time. Drags are fed in separately, each call giving the start point, the total travel
 * so far and a time, until endDrag releases. The last tests cover the fixed band pattern, its row
 * weights and the random source, which need no scene.
 */
#include "design/kestrin_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace {

using Kind = KestrinScene::DragMode::Kind;
using Move = KestrinScene::Move;

constexpr double frameStep = 1.0 / 30;

// A scene on a fake clock that starts well away from 0 (0 marks "no tick yet").
struct SceneFixture {
    // The scene's clock callback holds this fixture's address, so a fixture must stay where it was
    // built: the scene in a copy would go on reading the first one's clock. The fixed seed makes a
    // test draw the same random values on each run.
    explicit SceneFixture(bool reduceMotion = false, std::uint64_t seed = 7)
        : scene(reduceMotion, [this] { return clock; }, KestrinRandom::seeded(seed)) {}

    void tick(bool working, bool done) { scene.tick(clock, working, done); }

    // Frames of 1/30 s for the given span of time.
    void run(double seconds, bool working, bool done) {
        // The clock moves before each tick, so one second is 30 ticks. The 1e-9 below absorbs the
        // rounding of repeatedly adding 1/30, which could otherwise let one more frame in.
        const double end = clock + seconds;
        while (clock < end - 1e-9) {
            clock += frameStep;
            tick(working, done);
        }
    }

    // Declared before the scene, so that it already holds 100 when the scene, which can read it
    // through the callback, is constructed.
    double clock = 100;
    KestrinScene scene;
};

// Gathers numbers held in the state and numbers computed for time t, since a division by a zero
// time step or an overflowing exponent would surface as NaN or infinity in one of them.
bool allFinite(const KestrinScene& scene, double t) {
    const auto& s = scene.state();
    const auto pose = scene.pose(t);
    std::vector<double> values{s.q,         s.owed,       s.energy,      s.moveFrom,     s.moveTo,
                               s.moveStart, s.moveSpan,   s.bounceStart, s.bounceScale,  s.turnFrom,
                               s.turnBy,    s.turnStart,  s.yaw,         s.yawVelocity,  s.pitch,
                               s.dragBase,  pose.reveal,  pose.pitch,    scene.offset(t)};
    for (std::size_t k = 0; k < 3; ++k) {
        values.insert(values.end(), {s.spin[k], s.twist[k], s.twistVelocity[k], pose.twist[k], pose.rise[k]});
    }
    for (const auto& pulse : s.pulses) values.insert(values.end(), {pulse.start, pulse.span});
    for (const auto& mix : scene.activeMixes(t)) values.push_back(mix.mix);
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// A point of the cube area that lies on the wanted part of the cube.
std::optional<QPointF> pointOn(const KestrinCube::Pose& pose, KestrinCube::LayerHit wanted) {
    // Samples every fourth point, row by row from the top, and returns the first hit. A part that
    // this grid misses counts as absent.
    for (double y = 2; y < 420; y += 4) {
        for (double x = 2; x < 372; x += 4) {
            if (KestrinCube::layer({x, y}, pose) == wanted) return QPointF(x, y);
        }
    }
    return std::nullopt;
}

TEST(Scene, FirstTickStepsOneFrameAndALongPauseAtMostATenth) {
    SceneFixture first;
    first.tick(false, true);
    // A step dt covers 1 - exp(-dt / 0.45) of the way that is left, so one frame from 0 gives
    // about 0.071.
    EXPECT_DOUBLE_EQ(first.scene.state().q, 1 - std::exp(frameStep / -0.45));

    SceneFixture paused;
    SceneFixture brief;
    paused.tick(false, true);
    brief.tick(false, true);
    paused.clock += 7;
    brief.clock += 0.1;
    paused.tick(false, true);
    brief.tick(false, true);
    // Both scenes have advanced 1/30 s plus 0.1 s, which puts q at about 0.256: the pause of 7 s
    // counts as 0.1 s.
    EXPECT_NEAR(paused.scene.state().q, brief.scene.state().q, 1e-12);
    EXPECT_GT(paused.scene.state().q, first.scene.state().q);
}

TEST(Scene, ClockSteppedBackwardsAdvancesNothingAndStaysFinite) {
    for (const double jump : {-0.5, -3600.0, -1e6}) {
        SCOPED_TRACE(jump);
        SceneFixture f;
        f.scene.layout(126, 0, 77);
        f.run(2, true, false);
        f.scene.drag({2, 2}, {0, 0}, f.clock);
        f.scene.drag({2, 2}, {40, 0}, f.clock + 0.02);
        f.scene.endDrag();
        const double q = f.scene.state().q;
        const double energy = f.scene.state().energy;
        const double yaw = f.scene.state().yaw;

        f.clock += jump;
        // With these flags q would rise and the energy fall if any time passed. A step of zero
        // leaves them exactly as they were, so the checks below need no tolerance.
        f.tick(false, true);
        EXPECT_TRUE(allFinite(f.scene, f.clock));
        EXPECT_EQ(f.scene.state().q, q);
        EXPECT_EQ(f.scene.state().energy, energy);
        EXPECT_EQ(f.scene.state().yaw, yaw);

        // Running on from the earlier time works as before.
        f.run(3, false, true);
        EXPECT_TRUE(allFinite(f.scene, f.clock));
        EXPECT_GT(f.scene.state().q, q);
        // A drag whose clock reads earlier than its previous event keeps its speed.
        f.scene.drag({2, 2}, {0, 0}, f.clock);
        // The same time twice: a speed taken as travel over elapsed time would divide by zero
        // here.
        f.scene.drag({2, 2}, {40, 0}, f.clock);
        f.scene.drag({2, 2}, {60, 0}, f.clock - 5);
        EXPECT_TRUE(allFinite(f.scene, f.clock));
    }
}

TEST(Scene, SolvesOnlyWhenDoneAndNoLongerWorking) {
    SceneFixture f;
    // The distance left shrinks as exp(-t / 0.45) and drops under 0.0015 after about 2.93 s, so 3
    // s are just enough to reach exactly 1.
    f.run(3, false, true);
    EXPECT_EQ(f.scene.state().q, 1);  // snapped once within 0.0015
    EXPECT_TRUE(f.scene.state().landed);

    // Working outranks done: with both set the cube goes back to 0.
    f.run(3, true, true);
    EXPECT_EQ(f.scene.state().q, 0);
    EXPECT_FALSE(f.scene.state().landed);

    SceneFixture still(true);
    // With reduced motion q follows done alone, even while working is set, and arrives in a single
    // tick.
    still.tick(true, true);
    EXPECT_EQ(still.scene.state().q, 1);
    still.tick(true, false);
    EXPECT_EQ(still.scene.state().q, 0);
}

TEST(Scene, EnergyRisesWithWorkAndFallsTwiceAsFast) {
    SceneFixture f;
    f.run(1, true, false);
    const double before = f.scene.state().energy;
    f.clock += 0.1;
    f.tick(true, false);
    // Compares the distance to the target of 0.35 before and after the step: 0.1 s at a time
    // constant of 0.16 s leaves about 54 percent of it.
    EXPECT_NEAR((0.35 - f.scene.state().energy) / (0.35 - before), std::exp(-0.1 / 0.16), 1e-12);

    const double high = f.scene.state().energy;
    f.clock += 0.1;
    f.tick(false, false);
    // Falling has a time constant of 0.32 s, so about 73 percent of the energy remains after the
    // same 0.1 s.
    EXPECT_NEAR(f.scene.state().energy / high, std::exp(-0.1 / 0.32), 1e-12);

    f.run(2, false, false);
    EXPECT_EQ(f.scene.state().energy, 0);  // dropped once below 0.08
}

TEST(Scene, FirstQuarterTurnIsNeverTheBottomLayer) {
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        SceneFixture f(false, seed);
        // The first working tick already starts a turn; a layer of -1 would mean that none is in
        // progress.
        f.tick(true, false);
        ASSERT_NE(f.scene.state().turnLayer, 0) << seed;
        ASSERT_GE(f.scene.state().turnLayer, 1);
        ASSERT_LE(f.scene.state().turnLayer, 2);
    }

}

TEST(Scene, QuarterTurnsFollowEachOtherAfterAShortGap) {
    SceneFixture f;
    f.tick(true, false);
    std::vector<std::pair<int, double>> turns{{f.scene.state().turnLayer, f.scene.state().turnStart}};
    for (int n = 0; n < 30 * 20; ++n) {
        f.clock += frameStep;
        f.tick(true, false);
        const auto& s = f.scene.state();
        // One turn is seen over many frames, so a new one is recognised by its changed start time.
        if (s.turnStart != turns.back().second) turns.emplace_back(s.turnLayer, s.turnStart);
    }
    // A gap is at most about 0.704 s, so 20 s hold at least 28 of them and this bound is loose.
    ASSERT_GT(turns.size(), 20u);
    for (std::size_t n = 1; n < turns.size(); ++n) {
        EXPECT_NE(turns[n].first, turns[n - 1].first);
        // 0.55 s of turning, then the next starts 0.12 s after the frame that ended it.
        const double gap = turns[n].second - turns[n - 1].second;
        EXPECT_GE(gap, 0.55 + 0.12 - 1e-9);
        EXPECT_LT(gap, 0.55 + 0.12 + frameStep + 1e-9);
    }

    // Not working: the turn in progress completes and no other follows.
    f.run(1, false, false);
    EXPECT_EQ(f.scene.state().turnLayer, -1);
    // Completed turns leave each layer at whole quarter turns within one revolution.
    for (const double spin : f.scene.state().spin) {
        // std::fmod keeps the sign, so a spin of -270 gives -0, which still equals 0.
        EXPECT_EQ(std::fmod(spin, 90), 0);
        EXPECT_LT(std::abs(spin), 360);
    }
}

TEST(Scene, PoseAddsYawDragsAndTheTurnInProgress) {
    SceneFixture f;
    f.tick(true, false);
    const auto& s = f.scene.state();
    const int layer = s.turnLayer;
    ASSERT_GE(layer, 0);
    // The idle motion changes with time, so each pose is compared with the idle pose of the same
    // instant. What differs is the turn alone: nothing at its start, half of turnBy after 0.275 s
    // and all of it after 0.55 s.
    const auto idle = KestrinCube::idlePose(s.q, s.turnStart);
    const auto atStart = f.scene.pose(s.turnStart);
    const auto atEnd = f.scene.pose(s.turnStart + 0.55);
    const auto halfway = f.scene.pose(s.turnStart + 0.275);
    const auto idleEnd = KestrinCube::idlePose(s.q, s.turnStart + 0.55);
    const auto idleHalf = KestrinCube::idlePose(s.q, s.turnStart + 0.275);
    const auto l = static_cast<std::size_t>(layer);
    EXPECT_DOUBLE_EQ(atStart.twist[l], idle.twist[l]);
    EXPECT_DOUBLE_EQ(atEnd.twist[l], idleEnd.twist[l] + s.turnBy);
    EXPECT_NEAR(halfway.twist[l], idleHalf.twist[l] + s.turnBy / 2, 1e-9);
    EXPECT_EQ(std::abs(s.turnBy), 90);
}

TEST(Scene, ReleasedSlowlyALayerSnapsToTheNearestQuarterTurn) {
    struct Case {
        double width;  // drag travel before release
        // The yaw at rest, in degrees: 60 is nearer to 90 than to 0, 24 falls back to 0, -48 goes
        // on to -90, and -450 is a quarter turn already but is brought within one revolution as
        // -90.
        double settled;
    };
    // 0.6 degrees per point: 100 points is 60 degrees, -750 points is -450.
    const Case cases[] = {{100, 90}, {40, 0}, {-750, -90}, {-80, -90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        SceneFixture f;
        f.tick(false, false);
        f.scene.drag({2, 2}, {0, 0}, f.clock);
        f.scene.drag({2, 2}, {c.width, 0}, f.clock + 0.05);
        // The last event sets the speed at release, so this single point, 0.6 degrees in 0.05 s,
        // keeps it low.
        f.scene.drag({2, 2}, {c.width + 1, 0}, f.clock + 0.10);  // 12 degrees a second
        EXPECT_EQ(f.scene.state().dragMode->kind, Kind::spin);
        f.scene.endDrag();
        f.run(3, false, false);
        EXPECT_EQ(f.scene.state().yaw, c.settled);
        EXPECT_EQ(f.scene.state().yawVelocity, 0);
    }
}

TEST(Scene, ReleasedFastALayerCoastsWithDecayingSpeed) {
    SceneFixture f;
    f.tick(false, false);
    const double start = f.clock;
    f.scene.drag({2, 2}, {0, 0}, start);
    f.scene.drag({2, 2}, {10, 0}, start + 0.05);
    f.scene.drag({2, 2}, {110, 0}, start + 0.10);  // 60 degrees in 0.05 s
    // Only the last interval counts. The yaw went from 6 to 66 degrees in it, which is 1200 a
    // second, while the average over the whole drag would be 660.
    EXPECT_NEAR(f.scene.state().yawVelocity, 1200, 1e-6);
    f.scene.endDrag();
    const double yaw = f.scene.state().yaw;
    // Drag events carry their own times and do not move the tick clock, which still stands at
    // start. Eleven steps of 0.05 s therefore make 0.55 s.
    for (int n = 1; n <= 11; ++n) {
        f.clock = start + 0.05 * n;
        f.tick(false, false);
    }
    // 0.55 s of coasting: the speed has fallen by e, the cube has turned on.
    EXPECT_NEAR(f.scene.state().yawVelocity, 1200 / std::exp(1.0), 1e-6);
    // The decaying speed adds up to about 1200 * 0.55 * (1 - 1/e), some 417 degrees, so 300 leaves
    // room for summing in steps.
    EXPECT_GT(f.scene.state().yaw, yaw + 300);
}

TEST(Scene, ShortDragsChangeNothing) {
    SceneFixture f;
    f.tick(false, false);
    // A copy, unlike the reference taken below, so it keeps the values from before the drag.
    const auto before = f.scene.state();
    f.scene.drag({2, 2}, {3, 4}, f.clock);
    // The travel is the total since the drag began, not an increment: 5 points in the call above
    // and about 5.95 here, both too short to pick a mode.
    f.scene.drag({2, 2}, {-4, 4.4}, f.clock + 0.1);
    const auto& after = f.scene.state();
    EXPECT_EQ(after.dragMode->kind, Kind::undecided);
    EXPECT_EQ(after.yaw, before.yaw);
    EXPECT_EQ(after.pitch, before.pitch);
    EXPECT_EQ(after.twist, before.twist);
    f.scene.endDrag();
    EXPECT_FALSE(f.scene.state().dragMode.has_value());
}

TEST(Scene, WhereADragStartsDecidesWhatItMoves) {
    // The probe and the scene of each case tick once at the same clock with the same seed, so a
    // point found on the probe's pose lies on the same part of the cube in each case.
    SceneFixture probe;
    probe.tick(false, false);
    const auto pose = probe.scene.pose(probe.clock);
    const auto top = pointOn(pose, {2, true});
    const auto middleSide = pointOn(pose, {1, false});
    const auto bottomSide = pointOn(pose, {0, false});
    ASSERT_TRUE(top && middleSide && bottomSide);

    struct Case {
        const char* name;
        QPointF start;
        QSizeF travel;
        // Compared as a whole, layer included: spin and tilt expect layer 0, a twist the layer
        // that was grabbed.
        KestrinScene::DragMode mode;
    };
    const Case cases[] = {
        {"top face spins", *top, {20, 5}, {Kind::spin, 0}},
        {"off the cube spins", {2, 2}, {-20, 0}, {Kind::spin, 0}},
        {"side of the middle layer twists it", *middleSide, {20, -3}, {Kind::twist, 1}},
        {"side of the bottom layer twists it", *bottomSide, {-20, 3}, {Kind::twist, 0}},
        {"vertical travel tilts", *middleSide, {3, 20}, {Kind::tilt, 0}},
        {"a tie is horizontal", *middleSide, {7, 7}, {Kind::twist, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneFixture f;
        f.tick(false, false);
        f.scene.drag(c.start, {0, 0}, f.clock);
        f.scene.drag(c.start, c.travel, f.clock + 0.05);
        const auto& s = f.scene.state();
        ASSERT_TRUE(s.dragMode.has_value());
        EXPECT_EQ(*s.dragMode, c.mode);
        switch (c.mode.kind) {
        case Kind::spin:
            EXPECT_DOUBLE_EQ(s.yaw, c.travel.width() * 0.6);
            break;
        case Kind::twist:
            EXPECT_DOUBLE_EQ(s.twist[static_cast<std::size_t>(c.mode.layer)], c.travel.width() * 0.6);
            EXPECT_EQ(s.yaw, 0);
            break;
        case Kind::tilt:
            EXPECT_DOUBLE_EQ(s.pitch, -0.35 * c.travel.height());
            break;
        case Kind::undecided:
            break;
        }
    }
}

TEST(Scene, TiltIsClampedAndReturnsAfterRelease) {
    SceneFixture f;
    f.tick(false, false);
    f.scene.drag({2, 2}, {0, 0}, f.clock);
    // At 0.35 degrees a point this would be a tilt of 70 degrees; the limit is 25 either way.
    f.scene.drag({2, 2}, {0, -200}, f.clock);
    EXPECT_EQ(f.scene.state().pitch, 25);
    f.scene.drag({2, 2}, {0, 200}, f.clock);
    EXPECT_EQ(f.scene.state().pitch, -25);
    // While tilting the pitch holds.
    f.clock += 0.1;
    f.tick(false, false);
    EXPECT_EQ(f.scene.state().pitch, -25);

    f.scene.endDrag();
    // Four steps of 0.07 s make one time constant of 0.28 s. A single step of that length would be
    // cut to 0.1 s.
    for (int n = 0; n < 4; ++n) {
        f.clock += 0.07;
        f.tick(false, false);
    }
    EXPECT_NEAR(f.scene.state().pitch, -25 / std::exp(1.0), 1e-9);
}

TEST(Scene, LandingBouncesAndRingsOutFromTheTip) {
    SceneFixture f;
    f.scene.layout(126, 0, 77.5);
    // 0 stands for not landed yet, which cannot be mistaken for a landing time because the clock
    // starts at 100.
    double landedAt = 0;
    for (int n = 0; n < 30 * 4 && landedAt == 0; ++n) {
        f.clock += frameStep;
        f.tick(false, true);
        if (f.scene.state().landed) landedAt = f.clock;
    }
    ASSERT_NE(landedAt, 0);
    const auto& s = f.scene.state();
    EXPECT_EQ(s.bounceStart, landedAt);
    EXPECT_EQ(s.bounceScale, 14);
    EXPECT_EQ(s.moveKind, Move::rest);
    EXPECT_NEAR(f.scene.offset(landedAt + 0.38 * 0.42), -14, 1e-9);

    ASSERT_FALSE(s.pulses.empty());
    for (const auto& pulse : s.pulses) {
        // A cell is row * columns + column, so the integer division is wanted. Cell 330 lies in
        // column 78 of row 2, which makes d hypot(0.5, 1), about 1.12, and its pulse starts about
        // 0.016 s after the landing.
        const double d = std::hypot(pulse.cell % 126 - 77.5, pulse.cell / 126 - 1);
        EXPECT_LE(d, 30);
        EXPECT_NEAR(pulse.start, landedAt + d * 0.014, 1e-9);
        EXPECT_GE(pulse.span, 0.52 * 0.8);
        EXPECT_LE(pulse.span, 0.52 * 1.2);
    }
    EXPECT_EQ(s.busy.size(), s.pulses.size());
}

TEST(Scene, LandedCubeRestsHoversAndSlams) {
    SceneFixture f;
    f.run(4, false, true);
    ASSERT_TRUE(f.scene.state().landed);
    std::vector<Move> kinds{f.scene.state().moveKind};
    for (int n = 0; n < 30 * 8; ++n) {
        f.clock += frameStep;
        f.tick(false, true);
        const auto& s = f.scene.state();
        // Only changes of kind are kept, so the list holds the order of the moves and not one
        // entry per frame.
        if (s.moveKind != kinds.back()) {
            kinds.push_back(s.moveKind);
            if (s.moveKind == Move::hover) {
                EXPECT_LE(s.moveTo, -6);
                EXPECT_GE(s.moveTo, -10);
                EXPECT_EQ(s.moveSpan, 1.5);
            }
            if (s.moveKind == Move::rest) {
                EXPECT_EQ(s.bounceScale, 3);  // each slam bounces a little
                EXPECT_EQ(s.bounceStart, f.clock);
            }
        }
    }
    ASSERT_GE(kinds.size(), 6u);
    for (std::size_t n = 1; n < kinds.size(); ++n) {
        const Move expected = kinds[n - 1] == Move::rest ? Move::hover
                              : kinds[n - 1] == Move::hover ? Move::slam
                                                            : Move::rest;
        EXPECT_EQ(kinds[n], expected);
    }

    // Work starting again lifts the cube off and it drifts.
    f.run(1, true, true);
    EXPECT_FALSE(f.scene.state().landed);
    EXPECT_EQ(f.scene.state().moveKind, Move::drift);
}

TEST(Scene, DriftsAlternateSidesAndStartWhereThePreviousMoveWas) {
    SceneFixture f;
    f.tick(true, false);
    std::vector<double> targets;
    for (int n = 0; n < 30 * 60; ++n) {
        const double next = f.clock + frameStep;
        // Has to be read before the tick, which may replace the move. It is where the old move
        // stands at the new time, and a new move must start from there or the cube would jump.
        const double before = f.scene.offset(next);
        f.clock = next;
        f.tick(true, false);
        const auto& s = f.scene.state();
        if (s.moveStart == f.clock) {
            EXPECT_EQ(s.moveFrom, before);
            EXPECT_GE(s.moveSpan, 3.5);
            EXPECT_LE(s.moveSpan, 7.0);
            EXPECT_GE(std::abs(s.moveTo), 0.35 * 5);
            EXPECT_LE(std::abs(s.moveTo), 5);
            targets.push_back(s.moveTo);
        }
    }
    // A drift lasts at most 7 s, so 60 s hold at least eight new ones. The first began before the
    // loop and is not recorded.
    ASSERT_GE(targets.size(), 8u);
    for (std::size_t n = 1; n < targets.size(); ++n) EXPECT_NE(targets[n] > 0, targets[n - 1] > 0);
}

TEST(Scene, LayoutClearsSparklesOnlyWhenTheBandChanges) {
    SceneFixture f;
    f.scene.layout(126, 0, 77);
    f.run(2, true, false);
    const auto live = f.scene.state().pulses.size();
    ASSERT_GT(live, 0u);

    f.scene.layout(126, 0, 80);
    EXPECT_EQ(f.scene.state().pulses.size(), live);
    EXPECT_EQ(f.scene.state().tipColumn, 80);

    // Cell numbers depend on the column count, so pulses kept across a new width would turn up in
    // other places.
    f.scene.layout(151, 0, 96);
    EXPECT_TRUE(f.scene.state().pulses.empty());
    EXPECT_TRUE(f.scene.state().busy.empty());
    EXPECT_EQ(f.scene.state().visibleColumns, 151);

    f.run(1, true, false);
    ASSERT_FALSE(f.scene.state().pulses.empty());
    f.scene.layout(151, 3, 96);
    EXPECT_TRUE(f.scene.state().pulses.empty());
}

TEST(Scene, SparklesFavourTheRowsWhereThePatternDissolves) {
    SceneFixture f;
    f.scene.layout(121, 0, 60);
    f.run(1, true, false);
    std::set<std::pair<int, double>> seen;
    std::array<int, 15> perRow{};
    int started = 0;
    for (int n = 0; n < 30 * 120; ++n) {
        f.clock += frameStep;
        f.tick(true, false);
        for (const auto& pulse : f.scene.state().pulses) {
            // A pulse is seen again in later frames of its life. Its cell and start time together
            // identify it, so it is counted once.
            if (seen.insert({pulse.cell, pulse.start}).second) {
                ++perRow[static_cast<std::size_t>(pulse.cell / 121)];
                ++started;
            }
        }
    }
    // About 40 attempts a second at full energy, nearly all of them successful.
    EXPECT_GT(started, 120 * 35);
    EXPECT_LT(started, 120 * 42);
    // A row weighing 1.06 against the solid and the empty rows at 0.06.
    const double solid = (perRow[0] + perRow[1] + perRow[14]) / 3.0;
    const double half = perRow[5] + perRow[6];
    EXPECT_GT(half / 2 / solid, 10);
    EXPECT_LT(half / 2 / solid, 28);
}

TEST(Scene, ActiveMixesRiseAndFallAsSineSquared) {
    SceneFixture f;
    f.scene.layout(126, 0, 77.5);
    f.run(4, false, true);  // lands and rings
    const auto pulses = f.scene.state().pulses;
    const double t = f.clock;
    const auto mixes = f.scene.activeMixes(t);
    std::size_t live = 0;
    for (const auto& pulse : pulses) {
        const double a = (t - pulse.start) / pulse.span;
        if (a >= 0 && a < 1) ++live;
    }
    EXPECT_EQ(mixes.size(), live);
    for (const auto& mix : mixes) {
        EXPECT_GE(mix.mix, 0);
        EXPECT_LE(mix.mix, 1);
    }
    SceneFixture single;
    single.scene.layout(126, 0, 77.5);
    single.run(3.2, false, true);
    ASSERT_TRUE(single.scene.state().landed);
    // Refers into the scene's own state, which is fine as long as no tick or layout follows. The
    // calls below only evaluate the same pulses at other times.
    const auto& pulse = single.scene.state().pulses.front();
    const auto peak = single.scene.activeMixes(pulse.start + pulse.span / 2);
    const auto it = std::find_if(peak.begin(), peak.end(), [&](const auto& m) { return m.cell == pulse.cell; });
    ASSERT_NE(it, peak.end());
    EXPECT_NEAR(it->mix, 1, 1e-12);
    const auto over = single.scene.activeMixes(pulse.start + pulse.span * 1.001);
    EXPECT_TRUE(std::none_of(over.begin(), over.end(), [&](const auto& m) { return m.cell == pulse.cell; }));
}

TEST(Scene, ReduceMotionKeepsTheCubeStillButDraggable) {
    SceneFixture f(true);
    f.scene.layout(126, 0, 77.5);
    f.run(3, true, false);
    // A live reference: the checks after the later runs read the current state through it.
    const auto& s = f.scene.state();
    EXPECT_EQ(s.turnLayer, -1);
    EXPECT_TRUE(s.pulses.empty());
    EXPECT_EQ(f.scene.offset(f.clock), 0);
    f.run(1, false, true);
    EXPECT_EQ(s.q, 1);
    EXPECT_TRUE(s.pulses.empty());
    EXPECT_EQ(f.scene.offset(f.clock), 0);

    // The drag still spins the cube, but the release does not coast.
    f.scene.drag({2, 2}, {0, 0}, f.clock);
    f.scene.drag({2, 2}, {10, 0}, f.clock + 0.05);
    f.scene.drag({2, 2}, {110, 0}, f.clock + 0.10);
    EXPECT_DOUBLE_EQ(s.yaw, 66);
    // Shows that the release is a fast one, so the speed of 0 after endDrag comes from reduced
    // motion and not from a slow drag.
    EXPECT_GT(s.yawVelocity, 20);
    f.scene.endDrag();
    EXPECT_EQ(s.yawVelocity, 0);
    f.run(3, false, true);
    EXPECT_EQ(s.yaw, 90);
}

TEST(Scene, BandPatternRowsDissolveTowardsThePage) {
    const int expected[15] = {120, 120, 106, 88, 73, 49, 47, 28, 26, 15, 12, 5, 4, 1, 0};
    for (int row = 0; row < 15; ++row) {
        int set = 0;
        for (int column = 0; column < 120; ++column) set += KestrinScene::blue(row, column) ? 1 : 0;
        EXPECT_EQ(set, expected[row]) << row;
    }
    // Row 13 has only its last column; the pattern repeats every 120 columns.
    EXPECT_TRUE(KestrinScene::blue(13, 119));
    // Negative columns wrap too: -1 means column 119, where the plain % operator would leave -1.
    EXPECT_TRUE(KestrinScene::blue(13, -1));
    EXPECT_TRUE(KestrinScene::blue(13, 239));
    EXPECT_FALSE(KestrinScene::blue(13, 120));
    // Row 2 starts with "e" (1110): the fourth column is empty.
    EXPECT_TRUE(KestrinScene::blue(2, 0));
    EXPECT_FALSE(KestrinScene::blue(2, 3));
    // Rows do not repeat: just outside 0 to 14 nothing is set.
    EXPECT_FALSE(KestrinScene::blue(15, 0));
    EXPECT_FALSE(KestrinScene::blue(-1, 0));

    const auto& weights = KestrinScene::weights();
    EXPECT_DOUBLE_EQ(weights[0], 0.06);
    EXPECT_DOUBLE_EQ(weights[14], 0.06);
    // A row with a share p of its cells set weighs 4p(1 - p) + 0.06, which is highest when half
    // the cells are set. Full and empty rows keep the 0.06, and 49 of 120 gives about 1.026.
    EXPECT_DOUBLE_EQ(weights[5], (49 / 120.0 * 4) * (1 - 49 / 120.0) + 0.06);
}

TEST(Random, ClosedDrawsReachTheUpperBound) {
    // A source that returns the same bits on each call makes the extreme draws testable: all ones
    // must reach the top of a closed range, yet stay below the end of a half-open one.
    KestrinRandom ones([] { return ~std::uint64_t{0}; });
    EXPECT_EQ(ones.closed(0.35, 1.0), 1.0);
    EXPECT_LT(ones.halfOpen(0, 1), 1.0);
    EXPECT_EQ(ones.below(3), 2u);
    KestrinRandom zeros([] { return std::uint64_t{0}; });
    EXPECT_EQ(zeros.halfOpen(0.8, 1.2), 0.8);
    // The smallest bits that the rejection step keeps give the lower bound.
    KestrinRandom low([] { return std::uint64_t{1}; });
    EXPECT_EQ(low.closed(0.35, 1.0), 0.35);

    auto seeded = KestrinRandom::seeded(3);
    std::array<int, 3> counts{};
    for (int n = 0; n < 3000; ++n) ++counts[seeded.below(3)];
    // About 1000 of each are expected with a spread of about 26, so 900 is a wide margin, and the
    // fixed seed makes the counts repeat.
    for (const int c : counts) EXPECT_GT(c, 900);
}

}  // namespace
