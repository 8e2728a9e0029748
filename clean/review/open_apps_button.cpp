#include "clean/review/open_apps_button.h"

#include "design/button_styles.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"

#include <QFontMetrics>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>

namespace {

// Drawn as the style measures a tool button's text.
int textWidth(const QFontMetrics& metrics, const QString& text) {
    return metrics.size(Qt::TextShowMnemonic, Kestrin::buttonText(text)).width();
}

}  // namespace

OpenAppsButton::OpenAppsButton(QWidget* parent) : QToolButton(parent) {
    // No raised frame: the state a hover would add is taken off again when painting.
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void OpenAppsButton::setLabel(const QString& label, qsizetype nameLength) {
    if (label == label_ && nameLength == nameLength_) return;
    label_ = label;
    nameLength_ = std::clamp<qsizetype>(nameLength, 0, label.size());
    setText(Kestrin::buttonText(label));
    setAccessibleName(label);
    updateGeometry();
    update();
}

void OpenAppsButton::setRoom(int room) {
    if (room == room_) return;
    room_ = room;
    updateGeometry();
    update();
}

int OpenAppsButton::widthFor(const QString& label) const {
    // The style's margins and indicator around the whole label, which
    // QToolButton measured, around `label` instead.
    const QFontMetrics metrics = fontMetrics();
    return QToolButton::sizeHint().width() - textWidth(metrics, label_) + textWidth(metrics, label);
}

QString OpenAppsButton::shownLabel() const {
    if (room_ < 0 || widthFor(label_) <= room_) return label_;
    const QString rest = label_.mid(nameLength_);
    const QString name = label_.left(nameLength_);
    const QString ellipsis(QChar(0x2026));
    if (name.isEmpty()) return rest;
    // The name gives way, down to its ellipsis alone.
    const int nameRoom = room_ - widthFor(rest);
    QString shortened = fontMetrics().elidedText(name, Qt::ElideRight, std::max(nameRoom, 0), Qt::TextSingleLine);
    if (shortened.isEmpty()) shortened = ellipsis;
    return shortened + rest;
}

QSize OpenAppsButton::sizeHint() const {
    QSize size = QToolButton::sizeHint();
    size.setWidth(widthFor(shownLabel()));
    return size;
}

void OpenAppsButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text = Kestrin::buttonText(shownLabel());
    // A borderless button: no panel for the pointer over it, a press or an
    // open menu.
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_Raised | QStyle::State_Sunken | QStyle::State_On);
    const QColor link = Kestrin::link(Kestrin::schemeOf(this));
    option.palette.setColor(QPalette::ButtonText, link);
    option.palette.setColor(QPalette::WindowText, link);
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}
