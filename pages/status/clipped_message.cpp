#include "pages/status/clipped_message.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTextLayout>

namespace {

constexpr QChar kEllipsis(0x2026);

}  // namespace

ClippedMessage::ClippedMessage(int maxLines, QWidget* parent) : QLabel(parent), maxLines_(maxLines) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void ClippedMessage::setMessage(const QString& message) {
    message_ = message;
    setAccessibleName(message);
    fit();
}

QString ClippedMessage::selectedMessage() const {
    if (!hasSelectedText()) return {};
    // The text shown is the message's own up to the "…", character for
    // character; the "…" stands for the rest.
    const qsizetype start = selectionStart();
    const qsizetype end = start + selectedText().size();
    return end > kept_ ? message_.mid(start) : message_.mid(start, end - start);
}

void ClippedMessage::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fit();
}

void ClippedMessage::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) fit();
}

void ClippedMessage::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
    offerSelection();
}

void ClippedMessage::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    offerSelection();
}

void ClippedMessage::contextMenuEvent(QContextMenuEvent* event) {
    // The label's own menu would copy the "…" rather than what it stands for.
    QMenu menu(this);
    QAction* copy = menu.addAction(QStringLiteral("&Copy"), this, &ClippedMessage::copySelection);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(hasSelectedText());
    menu.addSeparator();
    menu.addAction(QStringLiteral("Select All"), this, [this] { setSelection(0, int(text().size())); });
    menu.exec(event->globalPos());
}

void ClippedMessage::fit() {
    QString shown = message_;
    kept_ = message_.size();
    const int width = contentsRect().width() - 2 * margin();
    if (width > 0 && !message_.isEmpty()) {
        // Laid out as the label lays out its text: wrapped at words, a line
        // break starting a new line.
        QString laid = message_;
        laid.replace(u'\n', QChar::LineSeparator);
        QTextLayout layout(laid, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        int lastStart = 0;
        while (lines <= maxLines_) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(width);
            if (++lines == maxLines_) lastStart = line.textStart();
        }
        layout.endLayout();
        if (lines > maxLines_) {
            // The last line shown ends in "…": as much of that line's own
            // text as fits beside it.
            QString line = message_.mid(lastStart);
            if (const qsizetype lineEnd = line.indexOf(u'\n'); lineEnd >= 0) line.truncate(lineEnd);
            const QFontMetrics metrics = fontMetrics();
            qsizetype kept = 0;
            qsizetype over = line.size() + 1;
            while (over - kept > 1) {
                const qsizetype middle = (kept + over) / 2;
                if (metrics.horizontalAdvance(line.left(middle) + kEllipsis) <= width)
                    kept = middle;
                else
                    over = middle;
            }
            if (kept > 0 && line.at(kept - 1).isHighSurrogate()) --kept;
            while (kept > 0 && line.at(kept - 1).isSpace()) --kept;
            kept_ = lastStart + kept;
            shown = message_.left(kept_) + kEllipsis;
        }
    }
    setText(shown);
}

void ClippedMessage::copySelection() {
    if (hasSelectedText()) QApplication::clipboard()->setText(selectedMessage());
}

// What a selection puts in the X selection (pasted with the middle button).
void ClippedMessage::offerSelection() {
    QClipboard* clipboard = QApplication::clipboard();
    if (hasSelectedText() && clipboard->supportsSelection()) clipboard->setText(selectedMessage(), QClipboard::Selection);
}
