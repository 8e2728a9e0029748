#pragma once

#include <QColor>

#include <cstdint>
#include <functional>

// The design tokens: the palette every view draws with.
namespace Kestrin {

enum class Scheme { light, dark };

// The sRGB colour of a 0xRRGGBB value, opaque.
QColor rgb(std::uint32_t value);

// A colour that follows the scheme it is drawn in. Resolved at paint time,
// never cached across a change of scheme. Only dark gives the dark value.
struct DynamicColor {
    std::uint32_t light;
    std::uint32_t dark;
    QColor operator()(Scheme scheme) const { return rgb(scheme == Scheme::dark ? dark : light); }
};

// Fixed tokens.
inline QColor blue() { return rgb(0x1540E8); }
inline QColor orange() { return rgb(0xFA5E23); }
inline QColor ink() { return rgb(0x0B0D14); }
inline QColor paper() { return rgb(0xF2F3F7); }
inline QColor tint() { return rgb(0xC9D3FF); }
inline QColor dangerFill() { return rgb(0xC8312A); }

// Dynamic tokens, light value first.
inline constexpr DynamicColor canvas{0xF2F3F7, 0x0B0D14};
inline constexpr DynamicColor surface{0xFFFFFF, 0x141824};
inline constexpr DynamicColor raised{0xE8E9ED, 0x1C2130};
inline constexpr DynamicColor rule{0xDADCE3, 0x2F3444};
inline constexpr DynamicColor text{0x0B0D14, 0xF2F3F7};
inline constexpr DynamicColor copy{0x5A5F6E, 0x9096A8};
inline constexpr DynamicColor link{0x1540E8, 0x7A9CFF};
inline constexpr DynamicColor warning{0xB83A0E, 0xFF8A5C};
inline constexpr DynamicColor success{0x1F7A4D, 0x4CC38A};
inline constexpr DynamicColor danger{0xC8312A, 0xFF6B5E};

// Any colour a view may be asked to draw in: a dynamic token, or a fixed one
// wrapped by `fixed`. Widgets keep one of these and resolve it when painting.
using ColorToken = std::function<QColor(Scheme)>;
ColorToken fixed(QColor colour);

// `colour` with its opacity multiplied by `opacity` (0...1): drawn over
// whatever lies behind it.
QColor withOpacity(QColor colour, double opacity);

// The window's own names for the tokens. "surface" here is the window
// background (the canvas), not the panel surface: pages that mean a panel
// say `sidebarSurface` or use the panel look.
namespace Window {
inline constexpr DynamicColor surface = canvas;
inline constexpr DynamicColor sidebarSurface = Kestrin::surface;
inline constexpr DynamicColor outline = rule;
inline constexpr DynamicColor primaryText = text;
inline constexpr DynamicColor secondaryText = copy;
inline constexpr DynamicColor accent = link;
}  // namespace Window

}  // namespace Kestrin
