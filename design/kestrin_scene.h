#pragma once

#include "design/kestrin_cube.h"
#include "design/kestrin_random.h"

#include <QPointF>
#include <QSizeF>

#include <array>
#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

// The animation behind one stage: how the cube is posed at every instant and
// which cells of the pixel band flicker. While the page works the layers hang
// apart, sway and take quarter turns; when the work is done they settle, land
// on the band with a bounce and a ring of sparkles, and now and then lift and
// slam down again. Drags twist a layer, spin the cube or tilt it.
//
// Times are seconds of one monotonic clock, the scene's own, which both the
// frame timer and the drag handler read; angles are degrees. Main thread only.
class KestrinScene {
public:
    using Clock = std::function<double()>;

    struct Pulse {
        int cell = 0;  // band cell number, row * visibleColumns + column
        double start = 0;
        double span = 0;
    };

    struct Mix {
        int cell = 0;
        double mix = 0;  // in (0, 1]
    };

    enum class Move { drift, hover, slam, rest };

    struct DragMode {
        enum class Kind { twist, undecided, spin, tilt };
        Kind kind = Kind::undecided;
        int layer = 0;  // the layer being twisted
        friend bool operator==(const DragMode&, const DragMode&) = default;
    };

    struct DragSample {
        double value = 0;
        double time = 0;
    };

    // Everything that changes, in one plain record.
    struct State {
        double q = 0;  // solve progress, 0 scattered to 1 solved
        std::vector<Pulse> pulses;
        std::unordered_set<int> busy;  // cells that have a sparkle in pulses
        int visibleColumns = 120;
        int firstColumn = 0;
        double owed = 0;  // ambient sparkles not yet started
        double energy = 0;
        double last = 0;  // time of the previous tick; 0 before the first
        bool landed = false;
        double moveFrom = 0;
        double moveTo = 0;
        double moveStart = 0;
        double moveSpan = 1;
        Move moveKind = Move::drift;
        double bounceStart = -10;
        double bounceScale = 0;
        double tipColumn = 0;
        std::array<double, 3> spin{};  // completed quarter turns
        int turnLayer = -1;            // quarter turn in progress, -1 for none
        double turnFrom = 0;           // layer of the most recent quarter turn
        double turnBy = 0;
        double turnStart = 0;
        double yaw = 0;
        double yawVelocity = 0;
        std::array<double, 3> twist{};
        std::array<double, 3> twistVelocity{};
        double pitch = 0;
        std::optional<DragMode> dragMode;
        std::optional<KestrinCube::LayerHit> dragStartLayer;
        double dragBase = 0;
        std::optional<DragSample> lastDrag;
    };

    static constexpr double solveLag = 0.45;
    static constexpr double pulseSpan = 0.8;
    static constexpr double peakShare = 0.05;
    static constexpr double impactReach = 30;
    static constexpr double impactRing = 0.014;
    static constexpr double impactPulse = 0.52;
    static constexpr double impactDensity = 0.85;
    static constexpr double bounceHeight = 14;
    static constexpr double bounceSpan = 0.42;
    static constexpr double hoverReach = 10;
    static constexpr double hoverSpan = 1.5;
    static constexpr double slamSpan = 0.17;
    static constexpr double restSpan = 0.42;
    static constexpr double slamImpact = 0.3;
    static constexpr double slamBounce = 3;
    static constexpr double floatReach = 5;
    static constexpr double tipRow = 1;
    static constexpr double turnSpan = 0.55;
    static constexpr double turnGap = 0.12;
    static constexpr double dragDegreesPerPoint = 0.6;
    static constexpr double tiltDegreesPerPoint = 0.35;
    static constexpr int bandRows = 15;
    static constexpr int patternColumns = 120;

    KestrinScene(bool reduceMotion, Clock clock, KestrinRandom random);

    // The scene's clock: the one time source of frames and drags.
    double now() const;

    bool reduceMotion() const { return reduceMotion_; }
    const State& state() const { return state_; }

    // Advances the animation to `now`. The step is clamped to [0, 0.1]: a
    // long pause advances at most a tenth of a second and a clock that runs
    // backwards advances nothing.
    void tick(double now, bool working, bool done);

    KestrinCube::Pose pose(double t) const;

    // Vertical offset of the cube in cube-area points, negative is up.
    double offset(double t) const;

    // Live sparkles at t, in the order they were started.
    std::vector<Mix> activeMixes(double t) const;

    // The band's width in cells, its first pattern column and the column
    // under the cube's tip. A change of width or first column clears the
    // sparkles; a new tip column alone keeps them.
    void layout(int columns, int firstColumn, double tipColumn);

    // A drag from `start` (cube-area points) by `translation` (view points).
    void drag(QPointF start, QSizeF translation, double t);
    void endDrag();

    // Whether band cell (row, column) of the fixed pattern is blue.
    static bool blue(int row, int column);

    // Relative share of sparkles per band row: rows where the pattern
    // dissolves sparkle most.
    static const std::array<double, bandRows>& weights();

private:
    void coast(double dt);
    static void settle(double& angle, double& velocity, double dt);
    void advanceTurn(double now, bool working);
    void advanceMove(double now);
    double offsetFloat(double t) const;
    double bounce(double t) const;
    void hit(double now, double strength);
    void step(double now, double dt);
    void startPulse(double now);
    void follow(double value, double t, double& velocity);

    const bool reduceMotion_;
    Clock clock_;
    KestrinRandom random_;
    State state_;
};
