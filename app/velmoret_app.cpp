#include "app/velmoret_app.h"

#include "app/settings_migration.h"
#include "app/window_placement.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_style.h"
#include "design/motion_preference.h"
#include "services/device_tools.h"
#include "workspace/placeholder_page.h"
#include "workspace/screen_cover_windows.h"
#include "workspace/user_defaults.h"
#include "workspace/workspace_state.h"
#include "workspace/workspace_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMessageBox>
#include <QShortcut>
#include <QSystemTrayIcon>

VelmoretApp::VelmoretApp() : VelmoretApp(Options{}) {}

VelmoretApp::VelmoretApp(Options options)
    : options_(std::move(options)), showMenuBar_(UserDefaults::standard(), QStringLiteral("showMenuBar"), true) {
    Kestrin::registerFonts();
    Kestrin::installStyle();
    // Asked now, so that the answer is in before the first window shows its
    // cube (the first hero waits for it).
    Kestrin::MotionPreference::instance().start();
    // One font for everything the application shows, the desktop's own
    // dialogs and menus included.
    QApplication::setFont(Kestrin::font(Kestrin::Family::geist, 13));
    legacyTrouble_ = migrateSettings();
}

VelmoretApp::~VelmoretApp() {
    // The views go before the state they show, and that before the objects it holds.
    menuBarExtra_.reset();
    window_.reset();
    workspace_.reset();
}

DeviceTools& VelmoretApp::tools() {
    if (!tools_) tools_ = std::make_unique<DeviceTools>(std::make_unique<ScreenCoverWindows>());
    return *tools_;
}

Monitor& VelmoretApp::monitor() {
    if (!monitor_)
        monitor_ = options_.sampler ? std::make_unique<Monitor>(options_.sampler) : std::make_unique<Monitor>();
    return *monitor_;
}

void VelmoretApp::start() {
    if (window_) return;
    workspace_ = std::make_unique<Workspace>(tools(), monitor(), showMenuBar_.binding());
    if (const std::optional<QString> notice = startSettingsNotice(legacyTrouble_)) workspace_->statusLine.set(*notice);
    window_ = std::make_unique<WorkspaceWindow>(*workspace_, options_.pages);
    new WindowPlacement(*window_);

    MenuBarExtra::PanelFactory panel = options_.menuPanel;
    if (!panel)
        panel = [](DeviceTools&, Monitor&, std::function<void()>) {
            return new PlaceholderPage(QStringLiteral("Velmoret"));
        };
    const bool trayAvailable =
        options_.trayAvailable ? options_.trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
    // The desktop answers within moments; the first hero then draws its cube
    // in its first frame instead of waiting for the answer.
    Kestrin::MotionPreference::instance().waitForAnswer(std::chrono::seconds(1));
    menuBarExtra_ = std::make_unique<MenuBarExtra>(
        showMenuBar_.binding(), tools(), monitor(), std::move(panel),
        [this] { openWindow(QStringLiteral("workspace")); }, trayAvailable);
    connect(menuBarExtra_.get(), &MenuBarExtra::insertedChanged, this, [this] {
        keepAliveByExtra();
        // The extra went while the window was closed: nothing is left to
        // bring the window back.
        if (!menuBarExtra_->isInserted() && window_ && !window_->isVisible()) QCoreApplication::quit();
    });
    keepAliveByExtra();
    connect(qApp, &QCoreApplication::aboutToQuit, this, &VelmoretApp::saveSettingsAtQuit);
    // The application menu's Quit: nothing is stopped first; settings
    // changes kept unsaved are tried once more as the application quits. Ctrl+Q
    // written out, since QKeySequence::Quit is empty under keyboard schemes
    // that have no quit key (the offscreen platform's among them).
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), window_.get());
    connect(quit, &QShortcut::activated, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    window_->show();
}

void VelmoretApp::keepAliveByExtra() {
    // While the extra is in the tray, closing the window only hides it: the
    // extra's panel brings it back. Without the extra, the window is the
    // application, and closing it quits.
    QGuiApplication::setQuitOnLastWindowClosed(!(menuBarExtra_ && menuBarExtra_->isInserted()));
}

void VelmoretApp::saveSettingsAtQuit() {
    std::optional<SettingsTrouble> unsaved;
    if (UserDefaults::standard().saveKept(&unsaved) || !unsaved) return;
    const QString text = settingsNotice(*unsaved);
    if (options_.tellUnsavedAtQuit) {
        options_.tellUnsavedAtQuit(text);
        return;
    }
    QMessageBox::warning(window_.get(), QStringLiteral("Settings not saved"), text);
}

void VelmoretApp::openWindow(const QString& identifier) {
    if (identifier != QStringLiteral("workspace") || !window_) return;
    window_->show();
    window_->raise();
    window_->activateWindow();
}
