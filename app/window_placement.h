#pragma once

#include <QMargins>
#include <QObject>

class QWidget;

// Places the main window on the primary screen's free area as
// WorkspaceWindow::initialFrame says, with the desktop's title bar and
// borders counted in, so that the whole frame lies inside that area. A
// window manager decorates a window only when it maps it, and Qt learns the
// decorations' size then: the window is placed once before it shows, as if
// undecorated, and once more when its decorations first become known.
class WindowPlacement : public QObject {
    Q_OBJECT

public:
    // Places `window` now and follows it until its decorations are known.
    explicit WindowPlacement(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place(const QMargins& decorations);
    QMargins decorations() const;

    QWidget& window_;
};
