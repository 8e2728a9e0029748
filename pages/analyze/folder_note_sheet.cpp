/*
 * Lays out the folder sheet from the entry that the workspace holds at construction. The entry is
 * read once, so a later change of it does not alter a sheet already built; the Done button writes
 * back to the same workspace value by clearing it.
 */
#include "pages/analyze/folder_note_sheet.h"

#include "clean/engine/clean_scanner.h"
#include "design/focus_ring.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_text.h"
#include "pages/analyze/folder_note.h"
#include "platform/file_name.h"
#include "workspace/workspace_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FolderNoteSheet::FolderNoteSheet(Workspace& workspace, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("folderNote"));
    setFixedWidth(width);
    Kestrin::hideFocusRings(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    // With no entry set, a default one stands in, so that the sheet can still be built.
    const DiskEntry entry = workspace.analysisNote().value_or(DiskEntry{});

    // The name and the path as written, so that neither reads as another.
    column->addWidget(new KestrinText(platform::visibleFileName(entry.name),
                                      Kestrin::font(Kestrin::Family::geist, 20, QFont::Bold),
                                      Kestrin::Window::primaryText));

    auto* path = new QLabel(platform::visibleFileName(CleanScanner::displayPath(entry.url)));
    path->setObjectName(QStringLiteral("displayPath"));
    // A label left to guess the format could take a path that contains tags for rich text and
    // render it instead of showing it.
    path->setTextFormat(Qt::PlainText);
    path->setFont(Kestrin::font(Kestrin::Family::geistMono, 11));
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    path->setFocusPolicy(Qt::NoFocus);
    column->addWidget(path);

    // A folder without a note gets no text widget, so no empty line or extra spacing is left above
    // the button.
    if (const std::optional<QString> note = FolderNote::text(entry.url)) {
        auto* text = new KestrinText(*note, Kestrin::font(Kestrin::Family::geist, 13), Kestrin::Window::primaryText);
        text->setObjectName(QStringLiteral("note"));
        text->setWrapping(true);
        column->addWidget(text);
    }

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setDefault(true);
    // The button does not close the widget itself; it only clears the entry, and the sheet's going
    // away hangs on that change.
    connect(done, &QPushButton::clicked, this, [&workspace] { workspace.analysisNote.set(std::nullopt); });
    row->addWidget(done);
    column->addLayout(row);
}
