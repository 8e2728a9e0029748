/*
 * Sets a section heading in capitals through its text base class, while keeping the string as
 * given for givenText().
 */
#include "design/kestrin_eyebrow.h"

#include "design/kestrin_fonts.h"

KestrinEyebrow::KestrinEyebrow(const QString& text, QWidget* parent)
    : KestrinText(text.toUpper(), Kestrin::font(Kestrin::Family::geistMono, 11, QFont::DemiBold), Kestrin::copy,
                  parent),
      given_(text) {
    setContentsMargins(0, 0, 0, spaceBelow);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}
