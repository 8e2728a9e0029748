#pragma once

#include "design/kestrin_tokens.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QAbstractButton;
class QWidget;

// The two button looks of the system. Every push button is drawn by the
// design's application-wide style; it wears the outline look unless it was
// given the action look.

// What a button is for. Only destructive changes its colours; a cancel
// button looks like one with no role.
enum class ButtonRole { none, cancel, destructive };

// What the colours of a button depend on.
struct ButtonState {
    bool enabled = true;
    bool pressed = false;
    bool destructive = false;
};

// The colours of one button in one state: its label, its background (which
// may be translucent, laid over what lies behind the button) and, for the
// outline look, its 1-point inner border.
struct ButtonColors {
    QColor label;
    QColor background;
    std::optional<QColor> border;
};

// The metrics both looks share.
namespace KestrinButtonMetrics {
// "Geist Mono", 13, semibold.
QFont font();
inline constexpr int height = 38;
inline constexpr int sideInset = 18;
}  // namespace KestrinButtonMetrics

// The quiet button: surface fill and a 1-point border.
struct KestrinOutlineStyle {
    static ButtonColors colors(const ButtonState& state, Kestrin::Scheme scheme);
    // Gives `button` this look (the default, needed only to undo the other).
    static void apply(QAbstractButton* button);
};

// The loud button: orange with ink text, red with white text when destructive.
struct KestrinActionStyle {
    static ButtonColors colors(const ButtonState& state, Kestrin::Scheme scheme);
    static void apply(QAbstractButton* button);
};

namespace Kestrin {

enum class ButtonLook { outline, action };

// The look a button was given; outline when it was given none.
ButtonLook buttonLook(const QWidget* button);

void setButtonRole(QAbstractButton* button, ButtonRole role);

// The role set on the button, else the one its dialog button box gives it
// (an alert's destructive button is destructive without being told).
ButtonRole buttonRole(const QWidget* button);

// A plain text as a button text: Qt reads "&" as a mnemonic marker, so a
// file or app name with an ampersand would lose it.
QString buttonText(const QString& plain);

}  // namespace Kestrin
