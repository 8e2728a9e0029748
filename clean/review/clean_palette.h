#pragma once

#include "design/kestrin_tokens.h"

// The scan-details sheet's five colours: design tokens under the sheet's own
// names, resolved when painted so that they follow the appearance.
namespace CleanPalette {
inline constexpr Kestrin::DynamicColor background = Kestrin::canvas;
inline constexpr Kestrin::DynamicColor white = Kestrin::text;
inline constexpr Kestrin::DynamicColor secondary = Kestrin::copy;
inline constexpr Kestrin::DynamicColor card = Kestrin::surface;
inline constexpr Kestrin::DynamicColor border = Kestrin::rule;
}  // namespace CleanPalette
