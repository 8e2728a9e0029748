#pragma once

// The combo boxes and scroll bars of KestrinStyle, in the design's terms:
// square corners, the surface and line tokens, the outline buttons' height
// for a combo box, and thin scroll bars without arrow buttons.

#include "design/kestrin_tokens.h"

#include <QRect>
#include <QSize>
#include <QStyle>

class QPainter;
class QStyleOptionComboBox;
class QStyleOptionSlider;
class QWidget;

namespace KestrinControls {

inline constexpr int comboSideInset = 12;
inline constexpr int comboArrowWidth = 14;
// The common style draws a combo box's label one pixel inside its field.
inline constexpr int comboLabelInset = 1;
inline constexpr int scrollBarExtent = 10;
inline constexpr int scrollBarInset = 2;
inline constexpr int scrollBarMinimumHandle = 24;

void drawComboBox(const QStyleOptionComboBox& option, QPainter* painter, const QWidget* widget);
QRect comboBoxRect(const QStyleOptionComboBox& option, QStyle::SubControl part);
// The size of a combo box showing `contents`; given the combo box, the
// contents are at least as wide as its longest value in the font that
// draws it, with the room the label keeps at its sides.
QSize comboBoxSize(const QSize& contents, const QWidget* widget = nullptr);

// The scroll bars of `scrollArea` lie on `track` instead of the canvas: a
// text area on the raised fill, a list on a panel's surface.
void setScrollTrack(QWidget* scrollArea, const Kestrin::DynamicColor& track);

void drawScrollBar(const QStyleOptionSlider& option, QPainter* painter, const QWidget* widget);
QRect scrollBarRect(const QStyleOptionSlider& option, QStyle::SubControl part);

}  // namespace KestrinControls
