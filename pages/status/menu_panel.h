#pragma once

#include <QPushButton>
#include <QKeySequence>
#include <QWidget>

#include <array>
#include <functional>

class DeviceTools;
class Monitor;
class QLabel;
class QMenu;
class QVBoxLayout;

// One item of the panel, drawn as a menu item: its title at the leading
// edge, a shortcut's text or a submenu's arrow at the trailing edge, a
// highlight under the pointer. An item holding a menu opens it when clicked.
class MenuItemButton : public QPushButton {
    Q_OBJECT

public:
    explicit MenuItemButton(const QString& title, const QKeySequence& shortcut = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QKeySequence shortcut_;
    bool hovered_ = false;
};

// The content of the menu-bar panel: the free disk space and the CPU load
// of the latest reading, then "Open Velmoret", Stay Awake, Wipe Mode and
// "Quit Velmoret". It follows the shared monitor and device tools, so what
// is started from the window shows here too. Choosing an item closes the
// popup it is in, as a menu does; the settings an item needs are read from
// the standard defaults when it is chosen.
class MenuPanel : public QWidget {
    Q_OBJECT

public:
    // The Stay Awake choices: title and minutes (0: until stopped).
    struct Duration {
        const char* title;
        int minutes;
    };
    static const std::array<Duration, 4>& durations();

    MenuPanel(DeviceTools& tools, Monitor& monitor, std::function<void()> openWorkspace, QWidget* parent = nullptr);

    void redraw();

private:
    // Runs `action` after closing the popup the panel is in.
    void choose(const std::function<void()>& action);

    DeviceTools& tools_;
    Monitor& monitor_;
    std::function<void()> openWorkspace_;
    QLabel* disk_ = nullptr;
    QLabel* cpu_ = nullptr;
    QWidget* readingsSeparator_ = nullptr;
    MenuItemButton* stayAwake_ = nullptr;
    MenuItemButton* stopAwake_ = nullptr;
    MenuItemButton* wipe_ = nullptr;
    MenuItemButton* endWipe_ = nullptr;
    QMenu* durationsMenu_ = nullptr;
};
