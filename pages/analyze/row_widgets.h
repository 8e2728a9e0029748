#pragma once

#include <QAbstractButton>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <functional>

class QMenu;

// Small widgets the rows of both pages are built of.
namespace RowWidgets {

// A plain button whose label is `content` (an entry label as a rule): no
// frame or fill; the whole rectangle responds. `name` is its accessible name.
QAbstractButton* plainButton(const QString& name, QWidget* content, std::function<void()> action);

// A push button in the window's look; `destructive` draws it in the danger colours.
QPushButton* button(const QString& title, std::function<void()> action, bool destructive = false);

// A plain text button drawn in the accent colour ("Hide").
QAbstractButton* linkButton(const QString& title, std::function<void()> action);

// One checkable half of a segmented control: symbol and title, the checked
// half filled. Its title is its accessible name.
QAbstractButton* segment(const QString& title, const QString& symbol);

// The borderless "ellipsis.circle" menu button, named `name`, that opens `menu`.
QToolButton* menuButton(const QString& name, QMenu* menu);

}  // namespace RowWidgets

// A row with a 1-point line in the outline colour along its bottom edge.
class DividedRow : public QWidget {
    Q_OBJECT

public:
    explicit DividedRow(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
