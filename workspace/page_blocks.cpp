/*
 * Builds the small widgets that pages share, along with the texts that describe a measurement's
 * limits. The builders fill their widgets once from the arguments; the search field is the
 * exception and stays tied to the workspace in both directions. The note and size texts come from
 * functions of their own, so the wording can be had without a widget.
 */
#include "workspace/page_blocks.h"

#include "design/kestrin_fonts.h"
#include "design/kestrin_panel.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"
#include "services/byte_count.h"
#include "workspace/entry_label.h"
#include "workspace/system_symbol.h"
#include "workspace/workspace_state.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

using Kestrin::Family::geist;

// A row with a 1-point outline along its top edge, across its full width.
class RuledRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The line is drawn inside the row's own top margin of 14, so it does not shift or cover the
    // texts.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width(), 1), Kestrin::Window::outline(Kestrin::schemeOf(this)));
    }
};

KestrinText* text(const QString& content, QFont font, Kestrin::ColorToken colour) {
    return new KestrinText(content, font, std::move(colour));
}

}  // namespace

namespace PageBlocks {

// The title doubles as the object name, so two cards with one title cannot be told apart by it.
// `actions` may be null; otherwise the row's layout takes it over as a child.
QWidget* card(const QString& title, const QString& detail, const QString&, QWidget* actions) {
    auto* row = new RuledRow;
    row->setObjectName(title);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(16);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(text(title, Kestrin::font(geist, 14, QFont::DemiBold), Kestrin::Window::primaryText));
    KestrinText* detailText = text(detail, Kestrin::font(geist, 12), Kestrin::Window::secondaryText);
    detailText->setWrapping(true);
    column->addWidget(detailText);
    // The texts have the only stretch in the row, so they take the spare width and push the
    // actions to the right edge.
    layout->addLayout(column, 1);
    if (actions) layout->addWidget(actions, 0, Qt::AlignVCenter);
    return row;
}

QWidget* searchField(Workspace& workspace, const QString& prompt) {
    auto* field = new QWidget;
    field->setObjectName(QStringLiteral("searchField"));
    field->setFixedSize(260, 32);
    Kestrin::kestrinPanel(field);
    auto* layout = new QHBoxLayout(field);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(9);
    layout->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), Kestrin::Window::secondaryText, 14));

    auto* edit = new QLineEdit(workspace.search());
    edit->setObjectName(prompt);
    edit->setAccessibleName(prompt);
    edit->setPlaceholderText(prompt);
    edit->setFrame(false);
    edit->setFont(Kestrin::font(geist, 13));
    // The palette is copied, changed and set back, so the transparent base lets the panel behind
    // show while the other colours stay.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    edit->setPalette(palette);
    layout->addWidget(edit, 1);

    // textEdited fires for the user's typing and not for setText, so text coming from the
    // workspace is not sent back to it.
    QObject::connect(edit, &QLineEdit::textEdited, &workspace,
                     [&workspace](const QString& typed) { workspace.search.set(typed); });
    QObject::connect(&workspace, &Workspace::changed, edit, [edit, &workspace](WorkspaceField changed) {
        // While the user types, the field already equals the new search text and is left alone;
        // calling setText then would throw the cursor to the end in the middle of an edit. Search
        // text set elsewhere differs, and is copied in.
        if (changed == WorkspaceField::search && edit->text() != workspace.search()) edit->setText(workspace.search());
    });
    return field;
}

QWidget* empty(const QString& title, const QString& detail, const QString& icon) {
    auto* panel = new KestrinPanel;
    panel->setObjectName(title);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(9);
    column->addWidget(new SymbolView(icon, Kestrin::Window::accent, 22), 0, Qt::AlignLeading);
    column->addWidget(text(title, Kestrin::font(geist, 16, QFont::DemiBold), Kestrin::Window::primaryText));
    KestrinText* detailText = text(detail, Kestrin::font(geist, 12), Kestrin::Window::secondaryText);
    detailText->setWrapping(true);
    column->addWidget(detailText);
    return panel;
}

// The two conditions are independent. With the limit reached and skipped = 3, the result is the
// partial-results line followed by "3 " and the label; with neither, the list is empty.
QStringList reportNoteLines(const DiskReport& report, const QString& ignoredLabel) {
    QStringList lines;
    if (report.limitReached)
        lines.append(QStringLiteral("Scan stopped at its time or file limit. Results are partial."));
    if (report.skipped >= 1) lines.append(QString::number(report.skipped) + u' ' + ignoredLabel);
    return lines;
}

QWidget* reportNote(const DiskReport& report, const QString& ignoredLabel) {
    auto* note = new QWidget;
    note->setObjectName(QStringLiteral("reportNote"));
    auto* column = new QVBoxLayout(note);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const QStringList lines = reportNoteLines(report, ignoredLabel);
    for (const QString& line : lines) {
        KestrinText* lineText = text(line, Kestrin::font(geist, 11), Kestrin::Window::secondaryText);
        lineText->setWrapping(true);
        column->addWidget(lineText);
    }
    // An explicit hide lasts when the parent is shown later, so an empty note takes no room in the
    // page's layout.
    if (lines.isEmpty()) note->setVisible(false);
    return note;
}

QWidget* entryLabel(const DiskEntry& entry) { return new EntryLabel(entry); }

// A partial count is a lower bound. With bytes = 0 that bound says nothing, hence "Unknown"; a
// partial entry with more bytes gets its count and "+", and a complete entry of 0 bytes shows a
// plain zero count.
QString sizeLabel(const DiskEntry& entry) {
    if (entry.partial && entry.bytes == 0) return QStringLiteral("Unknown");
    return ByteCount::file(entry.bytes) + (entry.partial ? QStringLiteral("+") : QString());
}

}  // namespace PageBlocks
