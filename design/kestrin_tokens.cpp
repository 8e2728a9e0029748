#include "design/kestrin_tokens.h"

namespace Kestrin {

QColor rgb(std::uint32_t value) {
    return QColor::fromRgb(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                           static_cast<int>(value & 0xFF));
}

}  // namespace Kestrin
