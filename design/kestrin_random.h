#pragma once

#include <cstdint>
#include <functional>

// Uniform draws over a source of 64 random bits. The source is injected so
// that tests replay one seeded sequence; the stage uses a generator seeded
// from the system.
class KestrinRandom {
public:
    using Bits = std::function<std::uint64_t()>;

    explicit KestrinRandom(Bits bits);

    // A Mersenne Twister seeded from std::random_device.
    static KestrinRandom fromSystem();
    // The same Mersenne Twister from a fixed seed: one sequence on every run.
    static KestrinRandom seeded(std::uint64_t seed);

    // An integer in [0, bound), without modulo bias; 0 for a bound of 0.
    std::uint64_t below(std::uint64_t bound);

    // A double in [low, high], from 53 random bits plus one: the top draw
    // gives high itself.
    double closed(double low, double high);

    // A double in [low, high), from 53 random bits.
    double halfOpen(double low, double high);

    bool coin();

private:
    Bits bits_;
};
