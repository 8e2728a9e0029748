#pragma once

#include "app/menu_bar_extra.h"
#include "services/monitor.h"
#include "workspace/page_catalog.h"
#include "workspace/settings_notice.h"
#include "workspace/stored_setting.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class DeviceTools;
class Workspace;
class WorkspaceWindow;

// The application: it owns the shared Stay Awake and Wipe Mode tools, the
// live monitor and the "showMenuBar" setting, prepares the process once
// (fonts, style, settings migration) and makes the two scenes, the main
// window "workspace" and the menu-bar extra. Lives on the GUI thread, after
// the QApplication exists.
class VelmoretApp : public QObject {
    Q_OBJECT

public:
    struct Options {
        // The views of the window; the application's own set by default.
        PageCatalog pages = PageCatalog::standard();
        // The content of the menu-bar panel; a placeholder by default.
        MenuBarExtra::PanelFactory menuPanel;
        // How the monitor samples the machine; SystemSample::read by default.
        Monitor::Sampler sampler;
        // Whether the desktop has a system tray; asked of the desktop by default.
        std::function<bool()> trayAvailable;
        // Tells the user, as the application quits, that settings changes
        // made in the window could not be saved; a message box by default.
        std::function<void(const QString& text)> tellUnsavedAtQuit;
    };

    // Attaches "showMenuBar", registers the fonts, installs the style and
    // migrates the legacy settings, in that order. Makes no scene yet.
    VelmoretApp();
    explicit VelmoretApp(Options options);
    ~VelmoretApp() override;

    // Makes both scenes and shows the window.
    void start();

    // Shows the window with the identifier `identifier` ("workspace") again
    // and brings it to the front; the menu panel uses it.
    void openWindow(const QString& identifier);

    // The shared objects, made the first time a scene needs them.
    DeviceTools& tools();
    Monitor& monitor();

    const StoredSetting<bool>& showMenuBar() const { return showMenuBar_; }
    Workspace* workspace() const { return workspace_.get(); }
    WorkspaceWindow* window() const { return window_.get(); }
    MenuBarExtra* menuBarExtra() const { return menuBarExtra_.get(); }

private:
    // Keeps the application running after its window closes exactly while
    // the extra is in the tray.
    void keepAliveByExtra();
    // Tries once more to save the settings changes kept unsaved, and tells
    // the user when they still cannot be.
    void saveSettingsAtQuit();

    Options options_;
    StoredSetting<bool> showMenuBar_;
    // Why the legacy settings could not be copied at start, if so.
    std::optional<SettingsTrouble> legacyTrouble_;
    std::unique_ptr<DeviceTools> tools_;
    std::unique_ptr<Monitor> monitor_;
    std::unique_ptr<Workspace> workspace_;
    std::unique_ptr<WorkspaceWindow> window_;
    std::unique_ptr<MenuBarExtra> menuBarExtra_;
};
