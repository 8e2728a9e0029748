/*
 * Reads the tail of the operations log and shows it in a fixed-size dialog.
 * Workspace::loadHistory() stores what HistoryLog::load() returns in `history`; the sheet is
 * handed its text and never opens the log itself, using the path only to show it and to reveal the
 * file. Every failure to read or decode ends in the same placeholder text, so the sheet has no
 * error state of its own.
 */
#include "workspace/history_sheet.h"

#include "clean/engine/clean_scanner.h"
#include "design/focus_ring.h"
#include "design/kestrin_controls.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_panel.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"
#include "platform/file_name.h"
#include "platform/small_file.h"
#include "services/operation_log.h"
#include "workspace/page_blocks.h"
#include "workspace/workspace_state.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace {

constexpr int kMargin = 20;
constexpr int kSpacing = 12;
constexpr int kTextInset = 12;

// The log rotates past 5 MB; a file many times that size is no log of ours
// worth reading whole, and shows as an empty one.
constexpr qsizetype kLogReadLimit = 64 * 1024 * 1024;

// The plain text area on the raised fill, which follows the scheme.
class LogView : public QPlainTextEdit {
public:
    LogView() {
        setObjectName(QStringLiteral("historyText"));
        setReadOnly(true);
        // Comes after setReadOnly(), which picks interaction flags of its own and would undo
        // these.
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFrameShape(QFrame::NoFrame);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Read-only text for copying: no caret.
        setCursorWidth(0);
        setFont(Kestrin::font(Kestrin::Family::geistMono, 11));
        setViewportMargins(kTextInset, kTextInset, kTextInset, kTextInset);
        // The document's default margin would add to the viewport margins; without it the text
        // sits exactly kTextInset from the edge.
        document()->setDocumentMargin(0);
        // The scroll bar lies on the same fill, up to the sheet's margin.
        KestrinControls::setScrollTrack(this, Kestrin::raised);
        applyScheme();
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::PaletteChange) applyScheme();
        QPlainTextEdit::changeEvent(event);
    }

private:
    // The viewport is filled from Base, but the strip left by the viewport margins belongs to the
    // widget itself, which fills it from Window. Both roles therefore get the raised colour, and
    // the widget has to fill its own background.
    void applyScheme() {
        const Kestrin::Scheme scheme = Kestrin::schemeOf(this);
        QPalette colours = palette();
        // setPalette() raises another PaletteChange, which leads back here through changeEvent();
        // finding the colour already in place ends that loop.
        if (colours.color(QPalette::Base) == Kestrin::raised(scheme)) return;
        colours.setColor(QPalette::Base, Kestrin::raised(scheme));
        colours.setColor(QPalette::Window, Kestrin::raised(scheme));
        colours.setColor(QPalette::Text, Kestrin::text(scheme));
        setPalette(colours);
        setAutoFillBackground(true);
    }
};

}  // namespace

namespace HistoryLog {

QString emptyText() { return QStringLiteral("No cleanup activity recorded yet."); }

QString load(const QString& path) {
    const std::optional<QByteArray> bytes = platform::readSmallFile(path, kLogReadLimit);
    if (!bytes) return emptyText();
    // Stateless makes a sequence cut off at the end of the bytes an error, where a stateful
    // decoder would keep it and wait for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding runs on conversion to QString, so hasError() can only be asked after this line.
    // One malformed byte anywhere gives up the whole log for the placeholder.
    const QString text = decoder(*bytes);
    if (decoder.hasError() || text.isEmpty()) return emptyText();

    // Counted in grapheme clusters from the end, so no character is split.
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    boundaries.toEnd();
    qsizetype start = text.size();
    for (int counted = 0; counted < tailLength; ++counted) {
        const qsizetype previous = boundaries.toPreviousBoundary();
        // A log shorter than the limit comes back whole: for "abc", start goes 3, 2, 1, 0, then
        // the finder returns -1 and mid(0) keeps everything. With 60001 one-unit characters the
        // loop runs out at start 1, dropping just the first.
        if (previous < 0) break;
        start = previous;
    }
    return text.mid(start);
}

}  // namespace HistoryLog

// Reads the file on the calling thread. The stored text is not empty even when the log is missing,
// since load() falls back to the placeholder.
void Workspace::loadHistory() { history.set(HistoryLog::load(OperationLog::url())); }

HistorySheet::HistorySheet(const QString& text, const QString& logPath, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("historySheet"));
    setWindowTitle(QStringLiteral("History"));
    setFixedSize(sheetWidth, sheetHeight);
    Kestrin::hideFocusRings(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(kSpacing);

    auto* title = new KestrinText(QStringLiteral("History"), Kestrin::font(Kestrin::Family::geist, 20, QFont::Bold),
                                  Kestrin::Window::primaryText);
    title->setHeading(true);
    column->addWidget(title);
    // Only the label gets the rewritten path; "Reveal Log" works on logPath as it was passed in.
    auto* path = new KestrinText(platform::visibleFileName(CleanScanner::displayPath(logPath)),
                                 Kestrin::font(Kestrin::Family::geistMono, 11), Kestrin::Window::secondaryText);
    path->setObjectName(QStringLiteral("historyPath"));
    column->addWidget(path);

    text_ = new LogView;
    // A log written before it escaped the reordering characters may still
    // hold them raw.
    text_->setPlainText(platform::visibleFileName(text));
    text_->moveCursor(QTextCursor::Start);
    column->addWidget(text_, 1);

    auto* row = new QHBoxLayout;
    auto* reveal = new QPushButton(QStringLiteral("Reveal Log"));
    reveal->setObjectName(QStringLiteral("Reveal Log"));
    // Push buttons in a dialog are auto-default, so with the focus here Return would press this
    // one instead of "Done".
    reveal->setAutoDefault(false);
    connect(reveal, &QPushButton::clicked, this, [logPath] { PageBlocks::reveal(logPath); });
    row->addWidget(reveal);
    row->addStretch(1);
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("Done"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(done);
    // The buttons were made without a parent; they become the sheet's children, and are deleted
    // with it, once their row joins the column.
    column->addLayout(row);
    Kestrin::kestrinEdge(this);
}
