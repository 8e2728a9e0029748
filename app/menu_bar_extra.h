#pragma once

#include "workspace/binding.h"

#include <QObject>
#include <QPointer>

#include <functional>

class DeviceTools;
class Monitor;
class QSystemTrayIcon;
class QWidget;

// The menu-bar extra: an icon in the desktop's system tray, titled
// "Velmoret", that opens the menu panel in a popup. It is in the tray
// exactly while the "showMenuBar" setting is on, and only where the desktop
// has a system tray.
class MenuBarExtra : public QObject {
    Q_OBJECT

public:
    // Makes the panel's content; `openWorkspace` brings the main window back.
    using PanelFactory =
        std::function<QWidget*(DeviceTools& tools, Monitor& monitor, std::function<void()> openWorkspace)>;

    MenuBarExtra(Binding<bool> shown, DeviceTools& tools, Monitor& monitor, PanelFactory panel,
                 std::function<void()> openWorkspace, bool trayAvailable, QObject* parent = nullptr);
    ~MenuBarExtra() override;

    // Whether the icon is in the tray now.
    bool isInserted() const;
    QSystemTrayIcon* trayIcon() const { return tray_; }
    // The popup panel, once it has been opened.
    QWidget* panel() const { return panel_; }

    // Opens the panel under the pointer, or closes it when it is open, as
    // a click on the tray icon does; it works without a tray too. Refused
    // (false, nothing changes) while "showMenuBar" is off.
    bool togglePanel();

private:
    void refresh();

    Binding<bool> shown_;
    DeviceTools& tools_;
    Monitor& monitor_;
    PanelFactory makePanel_;
    std::function<void()> openWorkspace_;
    QSystemTrayIcon* tray_ = nullptr;
    QPointer<QWidget> panel_;
};
