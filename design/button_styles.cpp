/*
 * Keeps a button's look and role as dynamic properties on the widget, and computes its colours
 * from its state and the scheme. The apply methods and setButtonRole write the properties;
 * buttonLook and buttonRole read them back, with a fallback when nothing was set. The colour
 * methods read no widget: the caller passes the state in.
 */
#include "design/button_styles.h"

#include "design/kestrin_fonts.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QVariant>

namespace {

constexpr char kLookProperty[] = "kestrinButtonLook";
constexpr char kRoleProperty[] = "kestrinButtonRole";

// The pressed action fill lets a little of what lies behind show through.
constexpr double kPressedFillOpacity = 0.82;
constexpr double kDestructiveBorderOpacity = 0.7;

// Setting a dynamic property does not repaint the button by itself, hence the update. A null
// button is ignored.
void setLook(QAbstractButton* button, Kestrin::ButtonLook look) {
    if (!button) return;
    button->setProperty(kLookProperty, static_cast<int>(look));
    button->update();
}

}  // namespace

namespace KestrinButtonMetrics {

QFont font() { return Kestrin::font(Kestrin::Family::geistMono, 13, QFont::DemiBold); }

}  // namespace KestrinButtonMetrics

ButtonColors KestrinOutlineStyle::colors(const ButtonState& state, Kestrin::Scheme scheme) {
    using namespace Kestrin;
    ButtonColors result;
    // The background follows the pressed flag alone; the border and the label
    // follow enabled and destructive together.
    result.background = state.pressed ? raised(scheme) : surface(scheme);
    // Disabled is tested first, so a disabled destructive button shows no red.
    if (!state.enabled) {
        result.label = copy(scheme);
        result.border = rule(scheme);
    } else if (state.destructive) {
        result.label = danger(scheme);
        result.border = withOpacity(danger(scheme), kDestructiveBorderOpacity);
    } else {
        result.label = text(scheme);
        result.border = rule(scheme);
    }
    return result;
}

void KestrinOutlineStyle::apply(QAbstractButton* button) { setLook(button, Kestrin::ButtonLook::outline); }

ButtonColors KestrinActionStyle::colors(const ButtonState& state, Kestrin::Scheme scheme) {
    using namespace Kestrin;
    ButtonColors result;
    // Disabled wins over both pressed and destructive here. The border stays unset on every path,
    // as this look has none.
    if (!state.enabled) {
        result.label = copy(scheme);
        result.background = raised(scheme);
        return result;
    }
    const QColor fill = state.destructive ? dangerFill() : orange();
    result.label = state.destructive ? QColor(Qt::white) : ink();
    result.background = state.pressed ? withOpacity(fill, kPressedFillOpacity) : fill;
    return result;
}

void KestrinActionStyle::apply(QAbstractButton* button) { setLook(button, Kestrin::ButtonLook::action); }

namespace Kestrin {

ButtonLook buttonLook(const QWidget* button) {
    if (!button) return ButtonLook::outline;
    const QVariant look = button->property(kLookProperty);
    // Anything but the stored action value, a missing property included, reads as outline.
    return look.isValid() && look.toInt() == static_cast<int>(ButtonLook::action) ? ButtonLook::action
                                                                                  : ButtonLook::outline;
}

void setButtonRole(QAbstractButton* button, ButtonRole role) {
    if (!button) return;
    button->setProperty(kRoleProperty, static_cast<int>(role));
    button->update();
}

ButtonRole buttonRole(const QWidget* button) {
    if (!button) return ButtonRole::none;
    const QVariant role = button->property(kRoleProperty);
    // A role set by hand ends the search, even none: that is how a button in a dialog box can be
    // kept from taking the box's role.
    if (role.isValid()) return static_cast<ButtonRole>(role.toInt());
    const auto* abstractButton = qobject_cast<const QAbstractButton*>(button);
    // Climbs to the nearest dialog button box, and that box alone decides. A widget that is not a
    // button skips the loop and has no role.
    for (const QWidget* parent = button->parentWidget(); abstractButton && parent; parent = parent->parentWidget()) {
        const auto* box = qobject_cast<const QDialogButtonBox*>(parent);
        if (!box) continue;
        // The box's lookup takes a non-const pointer; the button is not changed by it.
        switch (box->buttonRole(const_cast<QAbstractButton*>(abstractButton))) {
        case QDialogButtonBox::DestructiveRole:
            return ButtonRole::destructive;
        case QDialogButtonBox::RejectRole:
            return ButtonRole::cancel;
        default:
            return ButtonRole::none;
        }
    }
    return ButtonRole::none;
}

// "R&D" becomes "R&&D", which Qt draws as "R&D". Apply it once, to plain text only: a second pass
// would double the markers again and show two ampersands.
QString buttonText(const QString& plain) {
    QString escaped = plain;
    return escaped.replace(u'&', QStringLiteral("&&"));
}

}  // namespace Kestrin
