/*
 * A push button whose symbol is drawn in the scheme's text colour and made again on each palette
 * change.
 */
#include "workspace/label_button.h"

#include "design/button_styles.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"
#include "workspace/system_symbol.h"

#include <QEvent>

namespace {

constexpr int kSymbolSide = 14;

}  // namespace

// With iconOnly the button carries no text, so the title reaches the user only as tooltip and
// accessible name.
LabelButton::LabelButton(const QString& title, const QString& symbol, Label label, QWidget* parent)
    : QPushButton(label == Label::iconOnly ? QString() : Kestrin::buttonText(title), parent), symbol_(symbol) {
    setObjectName(title);
    setAccessibleName(title);
    if (label == Label::iconOnly) setToolTip(title);
    setIconSize(QSize(kSymbolSide, kSymbolSide));
    paintSymbol();
}

void LabelButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) paintSymbol();
    QPushButton::changeEvent(event);
}

void LabelButton::paintSymbol() {
    setIcon(SystemSymbol::icon(symbol_, Kestrin::text(Kestrin::schemeOf(this)), kSymbolSide));
}
