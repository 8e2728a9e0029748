/*
 * Shows a title as a muted heading in the top leading corner, and keeps the title so that it can
 * be read back.
 */
#include "workspace/placeholder_page.h"

#include "design/kestrin_fonts.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"

#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
    setObjectName(QStringLiteral("placeholder"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* text = new KestrinText(title, Kestrin::font(Kestrin::Family::silkscreen, 28), Kestrin::Window::secondaryText);
    text->setHeading(true);
    column->addWidget(text, 0, Qt::AlignLeading | Qt::AlignTop);
    // The stretch takes the height below the heading and keeps it at the top.
    column->addStretch(1);
}
