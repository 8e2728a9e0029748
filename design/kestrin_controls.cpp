/*
 * Draws flat combo boxes and scroll bars and works out where their parts lie. The drawing takes
 * its rectangles from comboBoxRect and scrollBarRect, so the painted parts and the reported ones
 * agree, and comboBoxSize adds the same insets that comboBoxRect takes away. Colours follow the
 * widget's scheme. A scroll bar's background can be changed through a property that setScrollTrack
 * writes and trackColour looks up at each paint.
 */
#include "design/kestrin_controls.h"

#include "design/button_styles.h"
#include "design/kestrin_painting.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionComboBox>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

namespace KestrinControls {

namespace {

// The slider's span along the groove and its offset in it.
std::pair<int, int> handleSpan(const QStyleOptionSlider& option, int groove) {
    // Widened first, since the difference of two ints can overflow an int.
    const qint64 range = static_cast<qint64>(option.maximum) - option.minimum;
    int length = groove;
    if (range > 0) {
        const qint64 page = std::max(option.pageStep, 1);
        // The handle takes the share of the groove that a page has of the whole content: a groove
        // of 200 with range 300 and page 100 gives 200 * 100 / 400 = 50. With no range it fills
        // the groove.
        length = static_cast<int>(static_cast<qint64>(groove) * page / (range + page));
    }
    // The lower bound is itself held to the groove, because clamp needs its bounds in order: a
    // groove of 16 gives a handle of 16, not 24.
    length = std::clamp(length, std::min(scrollBarMinimumHandle, groove), groove);
    // The handle's start can travel only over what its length leaves free. In the example above
    // that is 150, so position 150 of 0 to 300 gives offset 75.
    const int offset = QStyle::sliderPositionFromValue(option.minimum, option.maximum, option.sliderPosition,
                                                       groove - length, option.upsideDown);
    return {length, offset};
}

constexpr char kTrackProperty[] = "kestrinScrollTrack";

// What a scroll bar lies on: the track its scroll area asked for, else the canvas.
QColor trackColour(const QWidget* bar, Kestrin::Scheme scheme) {
    // The property is read before the scroll area test, so the nearest scroll area's own track
    // counts, while one set on an outer area does not reach in.
    for (const QWidget* widget = bar; widget; widget = widget->parentWidget()) {
        const QVariant track = widget->property(kTrackProperty);
        if (track.isValid()) {
            const quint64 pair = track.toULongLong();
            return Kestrin::DynamicColor{std::uint32_t(pair >> 32), std::uint32_t(pair & 0xFFFFFFFFu)}(scheme);
        }
        if (qobject_cast<const QAbstractScrollArea*>(widget)) break;
    }
    return Kestrin::canvas(scheme);
}

}  // namespace

void setScrollTrack(QWidget* scrollArea, const Kestrin::DynamicColor& track) {
    // Light goes in the upper 32 bits and dark in the lower, the order trackColour unpacks. The
    // cast must come before the shift, which would not fit in 32 bits.
    scrollArea->setProperty(kTrackProperty, (quint64(track.light) << 32) | track.dark);
    scrollArea->update();
}

void drawComboBox(const QStyleOptionComboBox& option, QPainter* painter, const QWidget* widget) {
    const Kestrin::Scheme scheme = Kestrin::schemeOf(widget);
    const bool enabled = (option.state & QStyle::State_Enabled) != 0;
    painter->save();
    painter->fillRect(option.rect, Kestrin::surface(scheme));
    // Focused or not, the same line: the keyboard's focus shows as the ring
    // every control has (focus_ring.h), which a click does not bring.
    Kestrin::paintInnerBorder(*painter, option.rect, Kestrin::rule(scheme));

    // A chevron pointing down, drawn with the line token of the copy.
    const QRect arrow = comboBoxRect(option, QStyle::SC_ComboBoxArrow);
    // Taken as a QRectF because QRect's centre is rounded to whole pixels.
    const QPointF centre = QRectF(arrow).center();
    QPainterPath chevron;
    chevron.moveTo(centre + QPointF(-4.0, -2.0));
    chevron.lineTo(centre + QPointF(0.0, 2.0));
    chevron.lineTo(centre + QPointF(4.0, -2.0));
    QColor ink = Kestrin::copy(scheme);
    if (!enabled) ink.setAlphaF(0.5);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(chevron);
    painter->restore();
}

QRect comboBoxRect(const QStyleOptionComboBox& option, QStyle::SubControl part) {
    const QRect& r = option.rect;
    switch (part) {
    case QStyle::SC_ComboBoxArrow:
        // QRect::right() is the last pixel inside, hence the 1. In a box 100 wide at x 0 the arrow
        // starts at 74 and leaves 12 pixels to its right.
        return {r.right() + 1 - comboSideInset - comboArrowWidth, r.top(), comboArrowWidth, r.height()};
    case QStyle::SC_ComboBoxEditField:
        // In the same box the field runs from 12 up to 68, which leaves half a side inset, 6
        // pixels, before the arrow.
        return r.adjusted(comboSideInset, 1, -(2 * comboSideInset + comboArrowWidth) + comboSideInset / 2, -1);
    case QStyle::SC_ComboBoxFrame:
    case QStyle::SC_ComboBoxListBoxPopup:
        return r;
    default:
        return {};
    }
}

QSize comboBoxSize(const QSize& contents, const QWidget* widget) {
    int width = contents.width();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        // Measured by advance, as the label is laid out, rather than by the
        // ink of the glyphs, which a hinting display can make narrower.
        const QFontMetricsF metrics(combo->font());
        for (int i = 0; i < combo->count(); ++i) {
            const int advance = static_cast<int>(std::ceil(metrics.horizontalAdvance(combo->itemText(i))));
            // Rounded up and given the label's inset on both sides, so a text 50.2 wide asks for
            // 53.
            width = std::max(width, advance + 2 * comboLabelInset);
        }
    }
    // The exact reverse of the edit field in comboBoxRect: contents of 56 give a box of 100, whose
    // field is 56 wide again. Change the two together.
    return {width + 2 * comboSideInset + comboArrowWidth + comboSideInset / 2, KestrinButtonMetrics::height};
}

void drawScrollBar(const QStyleOptionSlider& option, QPainter* painter, const QWidget* widget) {
    const Kestrin::Scheme scheme = Kestrin::schemeOf(widget);
    painter->save();
    painter->fillRect(option.rect, trackColour(widget, scheme));
    // With nothing to scroll, only the track is painted.
    if (option.maximum > option.minimum) {
        // Both tests are needed: the pointer over the bar but off the handle leaves the handle in
        // its quiet colour.
        const bool active = option.activeSubControls.testFlag(QStyle::SC_ScrollBarSlider) &&
                            option.state.testAnyFlags(QStyle::State_MouseOver | QStyle::State_Sunken);
        painter->fillRect(scrollBarRect(option, QStyle::SC_ScrollBarSlider),
                          active ? Kestrin::copy(scheme) : Kestrin::rule(scheme));
    }
    painter->restore();
}

QRect scrollBarRect(const QStyleOptionSlider& option, QStyle::SubControl part) {
    const QRect& r = option.rect;
    const bool horizontal = option.orientation == Qt::Horizontal;
    // There are no arrow buttons to subtract, so the groove is the bar's full length.
    const int groove = horizontal ? r.width() : r.height();
    const auto [length, offset] = handleSpan(option, groove);
    const auto along = [&](int start, int span) {
        return horizontal ? QRect(r.left() + start, r.top(), span, r.height())
                          : QRect(r.left(), r.top() + start, r.width(), span);
    };
    switch (part) {
    case QStyle::SC_ScrollBarGroove:
        return r;
    case QStyle::SC_ScrollBarSlider: {
        const QRect handle = along(offset, length);
        // Thinned across the bar only, so its ends still meet the page areas; a bar 10 wide shows
        // a handle of 6.
        return horizontal ? handle.adjusted(0, scrollBarInset, 0, -scrollBarInset)
                          : handle.adjusted(scrollBarInset, 0, -scrollBarInset, 0);
    }
    case QStyle::SC_ScrollBarSubPage:
        return along(0, offset);
    case QStyle::SC_ScrollBarAddPage:
        // The two page areas and the handle's span fill the groove without gap or overlap: 75, 50
        // and 75 in a groove of 200 with offset 75.
        return along(offset + length, groove - offset - length);
    default:
        // No arrow buttons, and no first or last buttons either.
        return {};
    }
}

}  // namespace KestrinControls
