#pragma once

#include <QLabel>
#include <QString>

// A selectable plain text of at most a few lines at its width, wrapped at
// words. A longer message shows what fits, its last line ending in "…";
// what was cut off is still the message's: a copy of a selection that takes
// in the "…" (Select All, then Copy) gives the message to its end, and the
// accessible name is the whole message.
class ClippedMessage : public QLabel {
    Q_OBJECT

public:
    explicit ClippedMessage(int maxLines, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    const QString& message() const { return message_; }

    // What a copy of the selection gives; empty when nothing is selected.
    QString selectedMessage() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void fit();
    void copySelection();
    void offerSelection();

    int maxLines_;
    QString message_;
    // How many characters of the message show before the "…": all of them
    // when none is shown.
    qsizetype kept_ = 0;
};
