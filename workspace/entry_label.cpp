/*
 * Lays out a storage entry as symbol, two stacked texts and size, all derived from the entry,
 * which itself is not kept. The constructor and setEntry use the same helpers for these values, so
 * a row pointed at another entry shows what a new one would. Its child widgets stay in place and
 * only their contents change.
 */
#include "workspace/entry_label.h"

#include "design/kestrin_fonts.h"
#include "design/kestrin_text.h"
#include "design/window_scheme.h"
#include "workspace/elided_text.h"
#include "workspace/page_blocks.h"
#include "workspace/system_symbol.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

using Kestrin::Family::geist;
using Kestrin::Family::geistMono;

QString symbolName(const DiskEntry& entry) { return entry.isDirectory ? QStringLiteral("folder") : QStringLiteral("doc"); }

// A "Storage" entry is a place the user knows by its path; the others say what they are.
QString secondLine(const DiskEntry& entry) { return entry.group == QStringLiteral("Storage") ? entry.url : entry.group; }

}  // namespace

EntryLabel::EntryLabel(const DiskEntry& entry, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("entryLabel"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    symbol_ = new SymbolView(symbolName(entry), Kestrin::Window::accent, 16);
    // A fixed width keeps the names of stacked rows in line, however wide each symbol is.
    symbol_->setFixedWidth(20);
    layout->addWidget(symbol_);

    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    name_ = new ElidedText(entry.name, Kestrin::font(geist, 13, QFont::Medium), Kestrin::Window::primaryText,
                           Qt::ElideRight);
    column->addWidget(name_);
    // Cut in the middle, a long path still shows its start and its last folder.
    second_ = new ElidedText(secondLine(entry), Kestrin::font(geist, 11), Kestrin::Window::secondaryText,
                             Qt::ElideMiddle);
    column->addWidget(second_);
    // The stretch gives spare width to the texts. Joining the row also makes them children of this
    // widget, so it must come before the search for children below.
    layout->addLayout(column, 1);

    size_ = new KestrinText(PageBlocks::sizeLabel(entry), Kestrin::font(geistMono, 12), Kestrin::Window::secondaryText);
    layout->addWidget(size_, 0, Qt::AlignVCenter);
    // The row answers clicks as a whole: a button around it reacts anywhere.
    for (QWidget* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void EntryLabel::setEntry(const DiskEntry& entry) {
    symbol_->setName(symbolName(entry));
    name_->setText(entry.name);
    second_->setText(secondLine(entry));
    size_->setText(PageBlocks::sizeLabel(entry));
}
