#pragma once

// The combo boxes and scroll bars of KestrinStyle, in the design's terms:
// square corners, the surface and line tokens, the outline buttons' height
// for a combo box, and thin scroll bars without arrow buttons.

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
inline constexpr int scrollBarExtent = 10;
inline constexpr int scrollBarInset = 2;
inline constexpr int scrollBarMinimumHandle = 24;

void drawComboBox(const QStyleOptionComboBox& option, QPainter* painter, const QWidget* widget);
QRect comboBoxRect(const QStyleOptionComboBox& option, QStyle::SubControl part);
QSize comboBoxSize(const QSize& contents);

void drawScrollBar(const QStyleOptionSlider& option, QPainter* painter, const QWidget* widget);
QRect scrollBarRect(const QStyleOptionSlider& option, QStyle::SubControl part);

}  // namespace KestrinControls
