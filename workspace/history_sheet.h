#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

// Reading back the operations log for the History sheet.
namespace HistoryLog {

// The sheet holds at most this many user-perceived characters of the log.
inline constexpr int tailLength = 60000;

// The shown text when the log is missing, unreadable, not UTF-8 or empty.
QString emptyText();

// The last tailLength characters of the log at `path`, never cut inside a
// character, or emptyText(). Reads the whole file, once.
QString load(const QString& path);

}  // namespace HistoryLog

// The History sheet: the log's tail, its path, "Reveal Log" and "Done".
// "Done" (also Return) accepts the dialog; the window clears `history`
// whenever the sheet closes.
class HistorySheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 720;
    static constexpr int sheetHeight = 460;

    HistorySheet(const QString& text, const QString& logPath, QWidget* parent = nullptr);

    QPlainTextEdit* textView() const { return text_; }

private:
    QPlainTextEdit* text_;
};
