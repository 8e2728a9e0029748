/*
 * Paints a checkable button as a switch from its current checked and enabled state; toggling is
 * left to QAbstractButton.
 */
#include "workspace/setting_switch.h"

#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"

#include <QPainter>

namespace {

constexpr double kKnobInset = 2;

}  // namespace

SettingSwitch::SettingSwitch(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setObjectName(label);
    setAccessibleName(label);
    setCheckable(true);
    // Tab reaches the switch, but a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SettingSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Kestrin::Scheme scheme = Kestrin::schemeOf(this);
    // Centred, so a widget 40 wide leaves 2 pixels on either side.
    const QRectF track =
        QRectF(0, 0, trackWidth, trackHeight).translated((width() - trackWidth) / 2.0, (height() - trackHeight) / 2.0);
    const double radius = track.height() / 2;
    QColor fill = isChecked() ? Kestrin::Window::accent(scheme) : Kestrin::raised(scheme);
    if (!isEnabled()) fill = Kestrin::withOpacity(fill, 0.5);
    painter.setPen(isChecked() ? Qt::NoPen : QPen(Kestrin::rule(scheme), 1));
    painter.setBrush(fill);
    // Inset by half the 1-pixel pen, so the outline stays within the track.
    painter.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    // In a 36 by 20 track the knob is 16 across, starting at 2 when off and 18 when on.
    const double knob = track.height() - 2 * kKnobInset;
    const double x = isChecked() ? track.right() - kKnobInset - knob : track.left() + kKnobInset;
    painter.setPen(QPen(Kestrin::withOpacity(Kestrin::ink(), 0.15), 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + kKnobInset, knob, knob));
}
