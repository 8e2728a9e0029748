/*
 * Advances one State record in tick, and reads the cube's pose and height out of it in pose and
 * offset. A tick bounds its time step, coasts the angles a drag has let go of, plays quarter turns
 * and eases q, which decides when the cube lands or lifts off. Landings and slams start a bounce
 * and ask hit for sparkles; step then adds ambient ones according to energy. The order matters,
 * since later stages read the q, landed and energy values just set.
 */
#include "design/kestrin_scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double firstStep = 0.03333333333333333;
constexpr double longestStep = 0.1;

double unit(double value) {
    if (std::isnan(value)) return 1;
    return std::clamp(value, 0.0, 1.0);
}

}  // namespace

KestrinScene::KestrinScene(bool reduceMotion, Clock clock, KestrinRandom random)
    : reduceMotion_(reduceMotion), clock_(std::move(clock)), random_(std::move(random)) {}

double KestrinScene::now() const { return clock_(); }

void KestrinScene::tick(double now, bool working, bool done) {
    State& s = state_;
    // A clock read backwards (or not a number) must not run the exponentials
    // below with a negative step: they would overflow and poison every field.
    double dt = firstStep;
    // Zero stands for no earlier tick and gets a nominal step; later, a 0.5 s gap counts as 0.1.
    if (s.last != 0) {
        const double elapsed = now - s.last;
        dt = elapsed > 0 ? std::min(elapsed, longestStep) : 0;
    }
    s.last = now;

    coast(dt);
    // Coasting has already run, so released angles still settle, but q jumps to its end and moves,
    // turns and sparkles stay idle.
    if (reduceMotion_) {
        s.q = done ? 1 : 0;
        return;
    }

    advanceTurn(now, working);

    // The cube solves only when the work is done and no longer running.
    const double target = done && !working ? 1 : 0;
    // Easing by 1 - exp(-dt / lag) gives the same curve however time is split into frames: 0.1 s
    // from 0 toward 1 reaches about 0.2. It would only approach the target, hence the snap below,
    // which also takes q past the landing threshold.
    const double next = s.q + (1 - std::exp(dt / -solveLag)) * (target - s.q);
    s.q = std::abs(target - next) < 0.0015 ? target : next;

    // The gap between 0.97 and 0.999 keeps landed from flickering. offsetFloat is read before the
    // move fields change, so the new move starts at the present height; its 0.01 s span soon
    // expires and advanceMove picks a full drift.
    if (s.landed && s.q < 0.97) {
        s.landed = false;
        s.moveFrom = offsetFloat(now);
        s.moveStart = now;
        s.moveSpan = 0.01;
        s.moveKind = Move::drift;
    } else if (!s.landed && s.q >= 0.999) {
        s.landed = true;
        hit(now, 1);
        s.bounceStart = now;
        s.bounceScale = bounceHeight;
        s.moveFrom = offsetFloat(now);
        s.moveTo = 0;
        s.moveStart = now;
        s.moveSpan = bounceSpan;
        s.moveKind = Move::rest;
    }

    if (now - s.moveStart >= s.moveSpan) advanceMove(now);

    // Sparkles rise with the work and die down twice as fast.
    const double wanted = working ? 0.35 : 0;
    // These are time constants, so energy climbs with 0.16 more quickly than it falls with 0.32.
    const double rate = wanted > s.energy ? 0.16 : 0.32;
    const double energy = s.energy + (1 - std::exp(-dt / rate)) * (wanted - s.energy);
    s.energy = energy < 0.08 && wanted == 0 ? 0 : energy;

    step(now, dt);
}

void KestrinScene::coast(double dt) {
    State& s = state_;
    using Kind = DragMode::Kind;
    // An undecided drag may yet become a spin, so it already holds yaw still.
    const bool holdingYaw = s.dragMode && (s.dragMode->kind == Kind::undecided || s.dragMode->kind == Kind::spin);
    if (!holdingYaw) settle(s.yaw, s.yawVelocity, dt);
    for (std::size_t k = 0; k < 3; ++k) {
        if (s.dragMode && s.dragMode->kind == Kind::twist && s.dragMode->layer == static_cast<int>(k)) continue;
        settle(s.twist[k], s.twistVelocity[k], dt);
    }
    if (!(s.dragMode && s.dragMode->kind == Kind::tilt)) s.pitch = s.pitch + (1 - std::exp(dt / -0.28)) * (0 - s.pitch);
}

// A released angle coasts while it is fast, then eases into the nearest
// quarter turn and snaps to it exactly, kept within one revolution.
void KestrinScene::settle(double& angle, double& velocity, double dt) {
    if (std::abs(velocity) > 20) {
        angle += dt * velocity;
        velocity *= std::exp(dt / -0.55);
        return;
    }
    velocity = 0;
    const double target = 90 * std::round(angle / 90);
    angle += (1 - std::exp(dt / -0.16)) * (target - angle);
    // The remainder shows the same pose with a smaller number: 450 becomes 90.
    if (std::abs(target - angle) < 0.01) angle = std::fmod(target, 360);
}

void KestrinScene::advanceTurn(double now, bool working) {
    State& s = state_;
    if (s.turnLayer >= 0) {
        if (!(now >= s.turnStart + turnSpan)) return;
        auto& layer = s.spin[static_cast<std::size_t>(s.turnLayer)];
        // The whole turn moves into spin as its eased share, by now at 1, drops out of pose, so
        // the layer does not jump.
        layer = std::fmod(layer + s.turnBy, 360);
        s.turnLayer = -1;
    }
    if (!working) return;

    // Never the same layer twice in a row; the previous one starts as 0, so
    // the first turn is never the bottom layer.
    const int previous = static_cast<int>(s.turnFrom);
    auto layer = static_cast<int>(random_.below(3));
    // Going one or two places on from the previous layer reaches just the other two: from 2 it
    // gives 0 or 1.
    if (layer == previous) layer = (previous + 1 + static_cast<int>(random_.below(2))) % 3;
    s.turnLayer = layer;
    s.turnFrom = layer;
    s.turnBy = random_.coin() ? 90 : -90;
    // The start lies ahead of now, and pose holds the layer still until then.
    s.turnStart = now + turnGap;
}

KestrinCube::Pose KestrinScene::pose(double t) const {
    const State& s = state_;
    KestrinCube::Pose p = KestrinCube::idlePose(s.q, t);
    for (std::size_t k = 0; k < 3; ++k) p.twist[k] = s.yaw + s.twist[k] + p.twist[k];
    if (!reduceMotion_) {
        for (std::size_t k = 0; k < 3; ++k) p.twist[k] += s.spin[k];
        if (s.turnLayer >= 0) {
            const double h = (t - s.turnStart) / turnSpan;
            double ease = 0;
            if (h < 0) {
                ease = 0;
            } else if (h >= 1) {
                ease = 1;
            } else if (h < 0.5) {
                ease = 4 * h * h * h;
            } else {
                const double back = 2 - 2 * h;
                ease = 1 - back * back * back / 2;
            }
            p.twist[static_cast<std::size_t>(s.turnLayer)] += ease * s.turnBy;
        }
    }
    p.pitch = s.pitch;
    return p;
}

double KestrinScene::offsetFloat(double t) const {
    const State& s = state_;
    const double k = unit((t - s.moveStart) / s.moveSpan);
    double ease = 1;
    switch (s.moveKind) {
    case Move::rest:
        ease = 1;
        break;
    case Move::slam:
        // Gathers speed like a fall: halfway through the time of a slam from -8, the cube is still
        // at -7.
        ease = k * k * k;
        break;
    case Move::drift:
    case Move::hover:
        ease = 0.5 - std::cos(k * std::numbers::pi) * 0.5;
        break;
    }
    return (s.moveTo - s.moveFrom) * ease + s.moveFrom;
}

double KestrinScene::offset(double t) const {
    if (reduceMotion_) return 0;
    return offsetFloat(t) - bounce(t);
}

// A full arc peaking at 0.38 of the span, then a fifth-height arc at 0.86.
double KestrinScene::bounce(double t) const {
    const State& s = state_;
    const double x = (t - s.bounceStart) / bounceSpan;
    if (!(x >= 0 && x < 1)) return 0;
    if (x < 0.38) {
        const double a = 1 - x / 0.38;
        return (1 - a * a) * s.bounceScale;
    }
    if (x < 0.72) {
        const double a = (x - 0.38) / 0.34;
        return (1 - a * a) * s.bounceScale;
    }
    // c runs from 1 to 0 and back to 1, so with a scale of 14 the small arc rises from 0 to 2.8
    // and returns.
    const double c = x < 0.86 ? 1 - (x - 0.72) / 0.14 : (x - 0.86) / 0.14;
    return s.bounceScale * 0.2 * (1 - c * c);
}

void KestrinScene::advanceMove(double now) {
    State& s = state_;
    // Read before anything changes: the next move starts where this one is.
    const double from = offsetFloat(now);
    Move kind = Move::drift;
    double to = 0;
    double span = 1;
    if (s.landed) {
        switch (s.moveKind) {
        case Move::drift:
        case Move::rest:
            kind = Move::hover;
            to = -hoverReach * random_.closed(0.6, 1.0);
            span = hoverSpan;
            break;
        case Move::hover:
            kind = Move::slam;
            to = 0;
            span = slamSpan;
            break;
        case Move::slam:
            hit(now, slamImpact);
            s.bounceStart = now;
            s.bounceScale = slamBounce;
            kind = Move::rest;
            to = 0;
            // As long as a bounce, so the slam's bounce is over before the next hover lifts the
            // cube.
            span = restSpan;
            break;
        }
    } else {
        // Drifts alternate above and below the resting height.
        const double u = random_.closed(0.35, 1.0);
        to = u * (s.moveTo > 0 ? -floatReach : floatReach);
        span = random_.closed(3.5, 7.0);
        kind = Move::drift;
    }
    s.moveFrom = from;
    s.moveTo = to;
    s.moveStart = now;
    s.moveSpan = span;
    s.moveKind = kind;
}
