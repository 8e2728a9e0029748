/*
 * Lays a flat look over Qt's Fusion style, with colours taken from the scheme of the widget being
 * drawn. The overrides pick out the elements they handle and pass the others on to Fusion. Push
 * buttons are measured and drawn here from the same metrics, so the two must change together;
 * combo boxes and scroll bars are handed to KestrinControls for their drawing and their
 * rectangles. installStyle puts the style on the application and ties a change of the system's
 * scheme to a refresh of the windows.
 */
#include "design/kestrin_style.h"

#include "design/button_styles.h"
#include "design/focus_ring.h"
#include "design/kestrin_controls.h"
#include "design/kestrin_painting.h"
#include "design/system_scheme.h"
#include "design/window_scheme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionMenuItem>
#include <QStyleOptionSlider>

#include <cmath>

namespace {

// Between a button's icon and its text.
constexpr int kIconSpacing = 6;

// A menu separator's line stops short of the menu's sides by this much.
constexpr int kMenuSeparatorInset = 8;

// Flat push buttons are the pages' plain buttons: Fusion draws them.
const QStyleOptionButton* styledButton(const QStyleOption* option) {
    // The cast gives null for an option of another type, so one null result tells callers to leave
    // the button to Fusion, whether it is flat or not a button at all.
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (!button || (button->features & QStyleOptionButton::Flat)) return nullptr;
    return button;
}

QSize labelSize(const QStyleOptionButton& button) {
    const QFontMetricsF metrics(KestrinButtonMetrics::font());
    // Measured as a mnemonic text, so the ampersand of "&Save" takes no width. Rounding up keeps a
    // fractional width from cutting the last letter.
    int width = static_cast<int>(std::ceil(metrics.size(Qt::TextShowMnemonic, button.text).width()));
    if (!button.icon.isNull()) {
        // An icon 16 wide beside a text 50 wide makes 16 + 6 + 50 = 72; an icon alone takes no
        // spacing.
        width += button.iconSize.width() + (button.text.isEmpty() ? 0 : kIconSpacing);
    }
    return {width, KestrinButtonMetrics::height};
}

void drawButton(const QStyleOptionButton& button, QPainter* painter, const QWidget* widget) {
    const ButtonState state{
        .enabled = (button.state & QStyle::State_Enabled) != 0,
        .pressed = (button.state & QStyle::State_Sunken) != 0,
        .destructive = Kestrin::buttonRole(widget) == ButtonRole::destructive,
    };
    const Kestrin::Scheme scheme = Kestrin::schemeOf(widget);
    const ButtonColors colors = Kestrin::buttonLook(widget) == Kestrin::ButtonLook::action
                                    ? KestrinActionStyle::colors(state, scheme)
                                    : KestrinOutlineStyle::colors(state, scheme);

    painter->save();
    painter->fillRect(button.rect, colors.background);
    if (colors.border) Kestrin::paintInnerBorder(*painter, button.rect, *colors.border);

    // sizeFromContents adds these same insets, so at its preferred size a button has exactly the
    // label's width left here. With 100 left and a label of 72, the label starts 14 further in; a
    // label that is too wide starts at the inset.
    const QRect area = button.rect.adjusted(KestrinButtonMetrics::sideInset, 0, -KestrinButtonMetrics::sideInset, 0);
    // A button stretched wider than its label keeps the label centred.
    int x = area.x() + std::max(0, (area.width() - labelSize(button).width()) / 2);
    if (!button.icon.isNull()) {
        const QIcon::Mode mode = state.enabled ? QIcon::Normal : QIcon::Disabled;
        // The pixmap is asked for at the device's pixel ratio but drawn into a rectangle in
        // logical units, which keeps the icon sharp on scaled screens.
        const QPixmap pixmap = button.icon.pixmap(button.iconSize, painter->device()->devicePixelRatioF(), mode);
        const int y = area.y() + (area.height() - button.iconSize.height()) / 2;
        painter->drawPixmap(QRect(QPoint(x, y), button.iconSize), pixmap);
        x += button.iconSize.width() + kIconSpacing;
    }
    if (!button.text.isEmpty()) {
        painter->setFont(KestrinButtonMetrics::font());
        painter->setPen(colors.label);
        // QRect's right() is the last column inside, hence the 1: an area from 10 that is 100 wide
        // has right() 109, and with x at 30 the text gets 80.
        const QRect textRect(x, area.y(), area.right() + 1 - x, area.height());
        // The mnemonic's ampersand is dropped and no underline drawn, in keeping with
        // SH_UnderlineShortcut below.
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextHideMnemonic | Qt::TextSingleLine,
                          button.text);
    }
    painter->restore();
}

}  // namespace

// QProxyStyle takes ownership of the Fusion instance.
KestrinStyle::KestrinStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void KestrinStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    if (element == CE_PushButton) {
        // Background, border and label are all drawn in this one step, so Fusion's separate bevel
        // and label steps do not run for these buttons.
        if (const auto* button = styledButton(option)) {
            drawButton(*button, painter, widget);
            return;
        }
    }
    if (element == CE_MenuItem) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            drawMenuItem(*item, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void KestrinStyle::drawMenuItem(const QStyleOptionMenuItem& item, QPainter* painter, const QWidget* widget) const {
    // A combo box's list fills each item with the application's palette
    // first, whatever the scheme of the window it opens from: the item is
    // laid on the surface of that scheme here, its texts in its colours.
    const Kestrin::Scheme scheme = Kestrin::schemeOf(widget);
    painter->fillRect(item.rect, Kestrin::surface(scheme));
    if (item.menuItemType == QStyleOptionMenuItem::Separator) {
        const int y = item.rect.center().y();
        // In an item 200 wide the line starts 8 in and is 184 long.
        painter->fillRect(QRect(item.rect.left() + kMenuSeparatorInset, y, item.rect.width() - 2 * kMenuSeparatorInset, 1),
                          Kestrin::rule(scheme));
        return;
    }
    // Fusion still draws the item itself, so only the palette it reads is changed, in a copy
    // because the option is const.
    QStyleOptionMenuItem themed(item);
    // Both groups get the same colours, so an item looks alike whether or not its window is
    // active. Disabled texts are set apart below.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        themed.palette.setColor(group, QPalette::Window, Kestrin::surface(scheme));
        themed.palette.setColor(group, QPalette::Base, Kestrin::surface(scheme));
        themed.palette.setColor(group, QPalette::Text, Kestrin::text(scheme));
        themed.palette.setColor(group, QPalette::WindowText, Kestrin::text(scheme));
        themed.palette.setColor(group, QPalette::ButtonText, Kestrin::text(scheme));
        // White on the fixed blue reads in either scheme.
        themed.palette.setColor(group, QPalette::Highlight, Kestrin::blue());
        themed.palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    themed.palette.setColor(QPalette::Disabled, QPalette::Text, Kestrin::copy(scheme));
    themed.palette.setColor(QPalette::Disabled, QPalette::WindowText, Kestrin::copy(scheme));
    themed.palette.setColor(QPalette::Disabled, QPalette::ButtonText, Kestrin::copy(scheme));
    QProxyStyle::drawControl(CE_MenuItem, &themed, painter, widget);
}

void KestrinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    // Menus and combo box lists: the panel look of the scheme of their opener.
    if (element == PE_PanelMenu || element == PE_FrameMenu) {
        const Kestrin::Scheme scheme = Kestrin::schemeOf(widget);
        // PE_FrameMenu asks for the border alone, so no surface is filled for it.
        if (element == PE_PanelMenu) painter->fillRect(option->rect, Kestrin::surface(scheme));
        Kestrin::paintInnerBorder(*painter, option->rect, Kestrin::rule(scheme));
        return;
    }
    // No focus frame and no default-button frame of Fusion's: the flat look
    // has neither, and the keyboard's focus has a ring of its own (focus_ring.h).
    if (element == PE_FrameDefaultButton) return;
    // Only buttons lose the focus frame; for other widgets, or when no widget is given, Fusion
    // still draws it.
    if (element == PE_FrameFocusRect && qobject_cast<const QAbstractButton*>(widget)) return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void KestrinStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const {
    if (control == CC_ComboBox) {
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            KestrinControls::drawComboBox(*combo, painter, widget);
            return;
        }
    }
    if (control == CC_ScrollBar) {
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            KestrinControls::drawScrollBar(*bar, painter, widget);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect KestrinStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                                   const QWidget* widget) const {
    // Qt uses these rectangles to place the parts and to find which one the mouse is on, so they
    // must agree with what drawComplexControl paints.
    if (control == CC_ComboBox) {
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option))
            return KestrinControls::comboBoxRect(*combo, part);
    }
    if (control == CC_ScrollBar) {
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option))
            return KestrinControls::scrollBarRect(*bar, part);
    }
    return QProxyStyle::subControlRect(control, option, part, widget);
}

QSize KestrinStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                                     const QWidget* widget) const {
    // The option is not needed for this size, so there is no cast that could fail and fall back to
    // Fusion.
    if (type == CT_ComboBox) return KestrinControls::comboBoxSize(contentsSize, widget);
    if (type == CT_PushButton) {
        // Measured here with the label font rather than taken from the
        // widget, whose own font may differ; and without Fusion's minimum width.
        if (const auto* button = styledButton(option)) {
            // The size comes from the label alone and contentsSize is ignored, so a button's width
            // follows its text and icon.
            const QSize label = labelSize(*button);
            return {label.width() + 2 * KestrinButtonMetrics::sideInset, KestrinButtonMetrics::height};
        }
    }
    return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
}

int KestrinStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    // Zero keeps a button's contents from shifting while it is pressed, and reserves no room for
    // the default-button frame that drawPrimitive leaves out.
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
    case PM_ButtonDefaultIndicator:
        return 0;
    case PM_MenuPanelWidth:
        // Items stand inside a 1-point border, drawn over them last.
        return 1;
    case PM_ScrollBarExtent:
        return KestrinControls::scrollBarExtent;
    case PM_ScrollBarSliderMin:
        return KestrinControls::scrollBarMinimumHandle;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int KestrinStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
    switch (hint) {
    case SH_UnderlineShortcut:
    case SH_DialogButtonBox_ButtonsHaveIcons:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

// No widget is passed in to take a scheme from, so the system's scheme decides.
QPalette KestrinStyle::standardPalette() const { return Kestrin::palette(Kestrin::systemScheme()); }

void KestrinStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // Qt polishes a widget before it is first shown, so new top-level windows are adopted here
    // without registering themselves. Child widgets are passed over.
    if (widget && widget->isWindow()) Kestrin::adoptWindow(widget);
}

namespace Kestrin {

void installStyle() {
    // The application takes ownership of the style. It must already exist at this point, since
    // qApp is the context of the connection below.
    QApplication::setStyle(new KestrinStyle);
    installFocusRing();
    SystemScheme& system = SystemScheme::instance();
    // Being static, the connection is made on the first call only; a second call would otherwise
    // refresh the windows twice for each change.
    static const QMetaObject::Connection followSystem =
        QObject::connect(&system, &SystemScheme::changed, qApp, [] { refreshWindows(); });
    // The connection is made before these calls, so a change signalled during them already reaches
    // the windows.
    system.watchDesktop();
    system.refresh();
    // Called outright as well, so windows that already exist are refreshed even if no change was
    // signalled.
    refreshWindows();
}

}  // namespace Kestrin
