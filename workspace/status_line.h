#pragma once

#include <QWidget>

class QLabel;
class Workspace;

// The one-line message at the bottom of the window: the workspace's status
// line, selectable, on the panel surface. Hidden while there is none.
class StatusLine : public QWidget {
    Q_OBJECT

public:
    static constexpr int verticalPadding = 9;
    static constexpr int sidePadding = 34;

    explicit StatusLine(Workspace& workspace, QWidget* parent = nullptr);

    QLabel* label() const { return label_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    Workspace& workspace_;
    QLabel* label_;
};
