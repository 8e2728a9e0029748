/*
 * Draws text-only buttons and tells assistive technology what they hold. ReviewButton keeps a
 * value and a selected flag, whose setters send an event on a real change, and the accessible
 * object made by the factory reads both back when asked. The subclasses size themselves from their
 * font and paint by hand, so sizeHint() and paintEvent() have to agree on the room they use.
 */
#include "clean/review/review_buttons.h"

#include "design/kestrin_accessibility.h"
#include "design/kestrin_fonts.h"
#include "design/window_scheme.h"
#include "workspace/system_symbol.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include <utility>

namespace {

class ReviewButtonAccessible : public Kestrin::PressableAccessible {
public:
    explicit ReviewButtonAccessible(ReviewButton* button) : PressableAccessible(button, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return button()->accessibleValue();
        if (kind == QAccessible::Name) {
            const QString name = button()->accessibleName();
            return name.isEmpty() ? button()->text() : name;
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State result = QAccessibleWidget::state();
        result.selected = button()->selectedTrait();
        return result;
    }

private:
    // The cast holds because the constructor takes nothing but a ReviewButton.
    ReviewButton* button() const { return static_cast<ReviewButton*>(widget()); }
};

QAccessibleInterface* reviewAccessible(const QString& key, QObject* object) {
    // Qt asks with the object's own class name first and then with those of its base classes, so
    // subclasses such as PresetButton get here under this name. Null means the object is not
    // handled here.
    if (key == QLatin1String("ReviewButton"))
        if (auto* button = qobject_cast<ReviewButton*>(object)) return new ReviewButtonAccessible(button);
    return nullptr;
}

}  // namespace

ReviewButton::ReviewButton(QWidget* parent) : QAbstractButton(parent) {
    // A local static is initialised once, so the first button installs the factory and later ones
    // do not install it again.
    static const bool installed = [] {
        QAccessible::installFactory(reviewAccessible);
        return true;
    }();
    (void)installed;
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void ReviewButton::setAccessibleValue(const QString& value) {
    if (value == value_) return;
    value_ = value;
    QAccessibleValueChangeEvent event(this, value_);
    QAccessible::updateAccessibility(&event);
}

void ReviewButton::setSelectedTrait(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    QAccessible::State changed;
    // The event's state tells which bits changed, not their new values, so the bit is set even
    // when the trait is being cleared. The new value is read through state().
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    update();
}

PlainTextButton::PlainTextButton(const QString& text, const QFont& font, Kestrin::ColorToken colour,
                                 const QString& symbol, QWidget* parent)
    : ReviewButton(parent), colour_(std::move(colour)), symbol_(symbol) {
    setText(text);
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PlainTextButton::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    // The symbol is a square as high as the font, with 4 pixels after it. At a font height of 16
    // it adds 20 to the width, and paintEvent() starts the text at that same 20.
    const int symbolWidth = symbol_.isEmpty() ? 0 : metrics.height() + 4;
    return {symbolWidth + metrics.horizontalAdvance(text()), metrics.height() + 4};
}

void PlainTextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor colour = colour_(Kestrin::schemeOf(this));
    if (!isEnabled()) colour = Kestrin::withOpacity(colour, 0.45);
    if (isDown()) colour = Kestrin::withOpacity(colour, 0.7);
    QRect area = rect();
    if (!symbol_.isEmpty()) {
        const int side = fontMetrics().height();
        SystemSymbol::paint(painter, symbol_, QRectF(0, (height() - side) / 2.0, side, side), colour);
        area.setLeft(side + 4);
    }
    painter.setPen(colour);
    painter.drawText(area, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

PresetButton::PresetButton(const QString& label, const QString& title, QWidget* parent) : ReviewButton(parent) {
    setText(title.toUpper());
    setAccessibleName(label);
    setObjectName(label);
    setFont(Kestrin::font(Kestrin::Family::geistMono, 11, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Checked while active, so that tools reading the controls see which
    // preset the selection matches.
    setCheckable(true);
}

void PresetButton::setActive(bool active) {
    active_ = active;
    // A click on a checkable button toggles its checked state by itself, so this also puts it back
    // to what the caller says.
    setChecked(active);
    setSelectedTrait(active);
    update();
}

QSize PresetButton::sizeHint() const {
    // The 12 is the 6 pixels that paintEvent() keeps free on each side. A text 15 wide gives 27
    // and is raised to 32; one 40 wide gives 52.
    return {std::max(minimumWidth, fontMetrics().horizontalAdvance(text()) + 12), buttonHeight};
}

void PresetButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Kestrin::Scheme scheme = Kestrin::schemeOf(this);
    QColor colour = active_ ? Kestrin::text(scheme) : Kestrin::link(scheme);
    // An active preset is disabled too, but it is the highlighted one: only
    // the busy state dims the row.
    if (!isEnabled() && !active_) colour = Kestrin::withOpacity(colour, 0.45);
    painter.setPen(colour);
    painter.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignCenter | Qt::TextSingleLine, text());
    // In a button 40 high the bar starts at 40 - 8 - 2 = 30 and fills rows 30 and 31, leaving 8
    // pixels below it.
    if (active_)
        painter.fillRect(QRect(0, rect().height() - barRaise - barHeight, width(), barHeight), Kestrin::orange());
}
