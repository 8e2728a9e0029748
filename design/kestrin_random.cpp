#include "design/kestrin_random.h"

#include <memory>
#include <random>
#include <utility>

namespace {

constexpr std::uint64_t twoTo53 = std::uint64_t{1} << 53;
constexpr double unitStep = 1.0 / 9007199254740992.0;  // 2^-53

KestrinRandom twister(std::uint64_t seed) {
    auto engine = std::make_shared<std::mt19937_64>(seed);
    return KestrinRandom([engine] { return (*engine)(); });
}

}  // namespace

KestrinRandom::KestrinRandom(Bits bits) : bits_(std::move(bits)) {}

KestrinRandom KestrinRandom::fromSystem() {
    std::random_device device;
    const std::uint64_t seed = (std::uint64_t{device()} << 32) ^ device();
    return twister(seed);
}

KestrinRandom KestrinRandom::seeded(std::uint64_t seed) { return twister(seed); }

// Lemire's multiply-and-reject: the high half of bits x bound is uniform once
// the few low halves that would favour small results are drawn again.
std::uint64_t KestrinRandom::below(std::uint64_t bound) {
    if (bound == 0) return 0;
    unsigned __int128 product = static_cast<unsigned __int128>(bits_()) * bound;
    auto low = static_cast<std::uint64_t>(product);
    if (low < bound) {
        const std::uint64_t threshold = (0 - bound) % bound;
        while (low < threshold) {
            product = static_cast<unsigned __int128>(bits_()) * bound;
            low = static_cast<std::uint64_t>(product);
        }
    }
    return static_cast<std::uint64_t>(product >> 64);
}

double KestrinRandom::closed(double low, double high) {
    const std::uint64_t draw = below(twoTo53 + 1);
    if (draw == twoTo53) return high;
    return (high - low) * (static_cast<double>(draw) * unitStep) + low;
}

double KestrinRandom::halfOpen(double low, double high) {
    // Rounding can land a wide range on high itself; such a draw is repeated.
    for (;;) {
        const double unit = static_cast<double>(bits_() >> 11) * unitStep;
        const double value = (high - low) * unit + low;
        if (value < high || !(low < high)) return value;
    }
}

bool KestrinRandom::coin() { return below(2) == 1; }
