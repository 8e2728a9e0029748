/*
 * Builds the colours that tokens resolve to.
 */
#include "design/kestrin_tokens.h"

#include <algorithm>
#include <utility>

namespace Kestrin {

QColor rgb(std::uint32_t value) {
    // 0x1540E8 splits into red 0x15, green 0x40 and blue 0xE8; higher bits are ignored.
    return QColor::fromRgb(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                           static_cast<int>(value & 0xFF));
}

ColorToken fixed(QColor colour) {
    return [colour = std::move(colour)](Scheme) { return colour; };
}

QColor withOpacity(QColor colour, double opacity) {
    // Alpha 0.5 at opacity 0.5 becomes 0.25.
    colour.setAlphaF(static_cast<float>(colour.alphaF() * std::clamp(opacity, 0.0, 1.0)));
    return colour;
}

}  // namespace Kestrin
