#include "design/kestrin_cube.h"
#include "design/kestrin_cube_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using KestrinCube::Pose;
using KestrinCube::detail::buildLayers;

Pose flat(double twist = 0, double pitch = 0) {
    Pose p;
    p.twist = {twist, twist, twist};
    p.reveal = 1.17;
    p.pitch = pitch;
    return p;
}

TEST(CubeModel, ReferencePointsLandOnTheCellGrid) {
    EXPECT_EQ(KestrinCube::origin(), QPointF(184, 320));
    EXPECT_EQ(KestrinCube::tip(), QPointF(184, 404));
}

TEST(CubeModel, ScriptedPosesAtTheEndsOfTheSolve) {
    struct Case {
        double progress;
        std::array<double, 3> twist;
        std::array<double, 3> rise;
        double reveal;
    };
    const Case cases[] = {
        {0, {10, -27, 36}, {0, 0.32, 0.66}, 0.56},
        {1, {0, 0, 0}, {0, 0, 0}, 1.17},
        // Beyond either end the shape holds still while reveal keeps its line.
        {-0.5, {10, -27, 36}, {0, 0.32, 0.66}, -0.5 * 0.6099999999999999 + 0.56},
        {2, {0, 0, 0}, {0, 0, 0}, 2 * 0.6099999999999999 + 0.56},
        // Not a number counts as solved for the shape.
        {std::numeric_limits<double>::quiet_NaN(), {0, 0, 0}, {0, 0, 0}, std::numeric_limits<double>::quiet_NaN()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        const Pose p = KestrinCube::pose(c.progress);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_DOUBLE_EQ(p.twist[k], c.twist[k]);
            EXPECT_DOUBLE_EQ(p.rise[k], c.rise[k]);
        }
        if (std::isnan(c.reveal)) {
            EXPECT_TRUE(std::isnan(p.reveal));
        } else {
            EXPECT_DOUBLE_EQ(p.reveal, c.reveal);
        }
        EXPECT_EQ(p.pitch, 0);
    }
}

TEST(CubeModel, PosesInBetweenMoveEachLayerOnItsOwnSchedule) {
    // At 0.2 the bottom layer has started turning home, the top one not yet.
    const Pose p = KestrinCube::pose(0.2);
    EXPECT_LT(p.twist[0], 10);
    EXPECT_GT(p.twist[0], 0);
    EXPECT_DOUBLE_EQ(p.twist[2], 36);
    EXPECT_DOUBLE_EQ(p.rise[2], 0.66);
}

TEST(CubeModel, IdleSwayFadesOutBeforeTheCubeIsSolved) {
    for (const double q : {0.96, 0.97, 1.0, 1.4}) {
        for (const double t : {0.0, 1.3, 777.7}) {
            const Pose idle = KestrinCube::idlePose(q, t);
            const Pose still = KestrinCube::pose(q);
            EXPECT_EQ(idle.twist, still.twist) << q << " at " << t;
            EXPECT_EQ(idle.rise, still.rise) << q << " at " << t;
            EXPECT_EQ(idle.reveal, still.reveal);
        }
    }
    const Pose swaying = KestrinCube::idlePose(0, 1.3);
    const Pose still = KestrinCube::pose(0);
    EXPECT_NE(swaying.twist[1], still.twist[1]);
    EXPECT_NE(swaying.rise[2], still.rise[2]);
    EXPECT_EQ(swaying.rise[0], still.rise[0]);  // the bottom layer never lifts
}

TEST(CubeModel, FacesEdgesAndLinesSeenAtTwoTwists) {
    struct Case {
        double twist;
        std::size_t faces;
        std::size_t edges;
        std::size_t lines;
        std::size_t topLines;
    };
    // At 45 degrees two sides are exactly edge-on and stay hidden.
    const Case cases[] = {{0, 3, 10, 14, 18}, {45, 2, 7, 9, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.twist);
        const auto layers = buildLayers(flat(c.twist), 184, 320);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(layers[i].faces.size(), c.faces);
            EXPECT_EQ(layers[i].edges.size(), c.edges);
            EXPECT_EQ(layers[i].lines.size(), i == 2 ? c.topLines : c.lines);
            EXPECT_TRUE(layers[i].grid.empty());
            for (const auto& tone : layers[i].tones) EXPECT_TRUE(tone.empty());
        }
    }
}

TEST(CubeModel, UnturnedLayerShowsItsTopThenThePlusZThenThePlusXSide) {
    const auto layers = buildLayers(flat(), 184, 320);
    const auto& faces = layers[1].faces;
    ASSERT_EQ(faces.size(), 3u);
    EXPECT_EQ(faces[0].tone, 0);
    EXPECT_EQ(faces[1].tone, 1);
    EXPECT_EQ(faces[2].tone, 2);
    // The +z side lies left of the centre line, the +x side right of it.
    for (const QPointF& p : faces[1].points) EXPECT_LE(p.x(), 184);
    for (const QPointF& p : faces[2].points) EXPECT_GE(p.x(), 184);
    // The middle layer's top ring, one layer of 56 * 7/6 points above the bottom.
    EXPECT_EQ(faces[0].points[0], QPointF(184, 320 - 84 - 2 * 56 * 1.1666666666666667));
}

// The middle layer of a flat cube is centred on the tilt pivot: the mean of
// its top ring and of a bottom diagonal lands where the pivot projects.
QPointF middleLayerCentre(const KestrinCube::Layer& layer) {
    QPointF top;
    for (const QPointF& p : layer.faces[0].points) top += p / 4;
    // Bottom corners of the +z side are (-1.5, 1.5) and (1.5, 1.5), of the +x
    // side (1.5, 1.5) and (1.5, -1.5): the first and the last form a diagonal.
    const QPointF bottom = (layer.faces[1].points[0] + layer.faces[2].points[1]) / 2;
    return (top + bottom) / 2;
}

TEST(CubeModel, TiltTurnsAboutTheCubeCentre) {
    const QPointF pivot(184, 320 - (1.5 * 56) * 1.1666666666666667);
    const auto level = buildLayers(flat(0, 0), 184, 320);
    for (const double pitch : {-25.0, 7.5, 25.0}) {
        SCOPED_TRACE(pitch);
        const auto tilted = buildLayers(flat(0, pitch), 184, 320);
        ASSERT_EQ(tilted[1].faces.size(), 3u);
        const QPointF centre = middleLayerCentre(tilted[1]);
        EXPECT_NEAR(centre.x(), pivot.x(), 1e-9);
        EXPECT_NEAR(centre.y(), pivot.y(), 1e-9);
        EXPECT_NE(tilted[2].faces[0].points[0], level[2].faces[0].points[0]);
    }
    const QPointF centre = middleLayerCentre(level[1]);
    EXPECT_NEAR(centre.x(), pivot.x(), 1e-12);
    EXPECT_NEAR(centre.y(), pivot.y(), 1e-12);
}

TEST(CubeModel, HitTestFindsTheFrontLayer) {
    struct Case {
        QPointF at;
        std::optional<KestrinCube::LayerHit> hit;
    };
    const Case cases[] = {
        {{184, 124}, KestrinCube::LayerHit{2, true}},     // middle of the top face
        {{100, 264}, KestrinCube::LayerHit{1, false}},    // +z side of the middle layer
        {{268, 329.3}, KestrinCube::LayerHit{0, false}},  // +x side of the bottom layer
        {{184, 206}, KestrinCube::LayerHit{2, true}},     // just above the front corner of the top
        {{184, 210}, KestrinCube::LayerHit{2, false}},    // just below it, on the top layer's sides
        {{10, 10}, std::nullopt},
        {{184, 410}, std::nullopt},                       // below the tip
    };
    const Pose solved = KestrinCube::pose(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << ", " << c.at.y());
        EXPECT_EQ(KestrinCube::layer(c.at, solved), c.hit);
    }
}

TEST(CubeModel, HitTestFollowsTheLiftedLayers) {
    // Scattered, the top layer hangs 0.66 higher and turned; the centre of its
    // top face rises with it.
    const Pose scattered = KestrinCube::pose(0);
    const auto high = KestrinCube::layer({184, 124 - 0.66 * 56 * 1.1666666666666667}, scattered);
    ASSERT_TRUE(high.has_value());
    EXPECT_EQ(high->index, 2);
    EXPECT_TRUE(high->top);
}

TEST(CubeModel, SolvedOutlineIsTheSixSidedSilhouette) {
    const auto layers = buildLayers(KestrinCube::pose(1), 184, 320);
    const auto outline = KestrinCube::detail::outline(layers);
    const std::array<QPointF, 6> hexagon{QPointF(184, 40), QPointF(352, 124), QPointF(352, 320),
                                         QPointF(184, 404), QPointF(16, 320),  QPointF(16, 124)};
    double perimeter = 0;
    for (const auto& side : KestrinCube::detail::ring(hexagon)) perimeter += std::hypot(side.b.x() - side.a.x(), side.b.y() - side.a.y());

    const auto distanceToHexagon = [&](QPointF p) {
        double best = std::numeric_limits<double>::infinity();
        for (const auto& side : KestrinCube::detail::ring(hexagon)) {
            const QPointF d = side.b - side.a;
            const double t = std::clamp(QPointF::dotProduct(p - side.a, d) / QPointF::dotProduct(d, d), 0.0, 1.0);
            const QPointF q = side.a + d * t;
            best = std::min(best, std::hypot(p.x() - q.x(), p.y() - q.y()));
        }
        return best;
    };

    double length = 0;
    for (const auto& piece : outline) {
        length += std::hypot(piece.b.x() - piece.a.x(), piece.b.y() - piece.a.y());
        EXPECT_LT(distanceToHexagon((piece.a + piece.b) / 2), 1e-6);
        EXPECT_LT(distanceToHexagon(piece.a), 1e-6);
    }
    // Edges shared between the stacked layers are covered on both sides and gone.
    EXPECT_NEAR(length, perimeter, 1e-6);
}

TEST(CubeModel, ScatteredOutlineKeepsTheGapsBetweenLayers) {
    const QPointF o = KestrinCube::origin();
    const auto layers = buildLayers(KestrinCube::pose(0), o.x(), o.y());
    const auto outline = KestrinCube::detail::outline(layers);
    ASSERT_FALSE(outline.empty());
    // Every piece borders empty space on one side at least.
    for (const auto& piece : outline) {
        const QPointF mid = (piece.a + piece.b) / 2;
        const QPointF d = piece.b - piece.a;
        const QPointF n = QPointF(-d.y(), d.x()) / std::hypot(d.x(), d.y()) * 1.1;
        const auto covered = [&](QPointF p) {
            for (const auto& layer : layers) {
                for (const auto& face : layer.faces) {
                    if (KestrinCube::detail::contains(face.points, p)) return true;
                }
            }
            return false;
        };
        EXPECT_FALSE(covered(mid + n) && covered(mid - n));
    }
}

TEST(CubeModel, EvenOddContainmentOfAQuad) {
    const std::array<QPointF, 4> square{QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)};
    EXPECT_TRUE(KestrinCube::detail::contains(square, {5, 5}));
    EXPECT_TRUE(KestrinCube::detail::contains(square, {0.001, 9.999}));
    EXPECT_FALSE(KestrinCube::detail::contains(square, {-0.001, 5}));
    EXPECT_FALSE(KestrinCube::detail::contains(square, {5, 10.001}));
    // A bow-tie: the even-odd rule counts crossings, whatever the winding.
    const std::array<QPointF, 4> bowTie{QPointF(0, 0), QPointF(10, 10), QPointF(10, 0), QPointF(0, 10)};
    EXPECT_TRUE(KestrinCube::detail::contains(bowTie, {2, 5}));
    EXPECT_FALSE(KestrinCube::detail::contains(bowTie, {5, 2}));
}

TEST(CubeModel, RingClosesThePolygon) {
    const std::array<QPointF, 3> triangle{QPointF(0, 0), QPointF(1, 0), QPointF(0, 1)};
    const auto chain = KestrinCube::detail::ring(triangle);
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[2].a, QPointF(0, 1));
    EXPECT_EQ(chain[2].b, QPointF(0, 0));
    EXPECT_TRUE(KestrinCube::detail::ring(std::span<const QPointF>()).empty());
}

}  // namespace
