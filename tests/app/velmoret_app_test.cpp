/*
 * Runs the whole application against a temporary home and checks how its window, settings file,
 * menu bar extra and keyboard handling act together. The fixture points the process-wide settings
 * at a folder in that home, and start() then builds the application with a fixed system sample and
 * a tray reported as present. Tests that prepare a settings file write it before the application
 * is built. A second start within one test needs the old application destroyed and the folder set
 * again first.
 */
#include "app/velmoret_app.h"
#include "design/motion_preference.h"
#include "design/window_scheme.h"
#include "tests/design/design_test_support.h"
#include "tests/support/temp_home.h"
#include "workspace/navigation_bar.h"
#include "workspace/page_area.h"
#include "workspace/setting_switch.h"
#include "workspace/settings_page.h"
#include "workspace/user_defaults.h"
#include "workspace/workspace_state.h"
#include "workspace/workspace_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

class VelmoretAppTest : public ::testing::Test {
protected:
    // The settings folder has to exist and be set before a test body runs, because tests ask
    // UserDefaults::fileOf() for paths and write there before start().
    VelmoretAppTest() {
        designtest::prepareDesign();
        QDir().mkpath(home.root() + QStringLiteral("/config"));
        UserDefaultsTesting::setFolder(home.root() + QStringLiteral("/config"));
    }
    ~VelmoretAppTest() override {
        // The application goes while its settings folder is still set. The quit flag belongs to
        // the whole process and follows the extra, so it is put back to Qt's default of true for
        // the next test.
        app.reset();
        QGuiApplication::setQuitOnLastWindowClosed(true);
        // The fixture never creates this path, so settings used between tests do not land in this
        // test's files.
        UserDefaultsTesting::setFolder(home.root() + QStringLiteral("/gone"));
    }

    // Returns once the window is exposed, as tests read its frame and click in it. The wait uses
    // EXPECT because gtest's ASSERT macros need a function that returns void.
    VelmoretApp& start() {
        VelmoretApp::Options options;
        options.sampler = [] { return SystemSample{}; };
        options.trayAvailable = [] { return true; };
        app = std::make_unique<VelmoretApp>(std::move(options));
        app->start();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app->window()));
        return *app;
    }

    // Members are destroyed in reverse order, so home has to stay above app to outlive it.
    testsupport::TempHome home;
    std::unique_ptr<VelmoretApp> app;
};

TEST_F(VelmoretAppTest, StartsWithTheWorkspaceWindowOnTheCleanPage) {
    VelmoretApp& velmoret = start();
    WorkspaceWindow* window = velmoret.window();
    EXPECT_EQ(window->objectName(), QStringLiteral("workspace"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Velmoret"));
    // The offscreen screen is 800 x 800: narrower than even the minimum, so
    // the window is as narrow as it may be and starts at the screen's left
    // edge; the default height fits, centred with its frame, which the
    // platform makes known only once the window shows.
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));
    // Null margins would make the formula below the same as for a window with no frame, and the
    // frame's part in the centring would go untested.
    const QMargins frame = window->windowHandle()->frameMargins();
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(window->size(), QSize(880, 772));
    // With a frame of 20 above and 0 below, y is (800 - 772 - 20) / 2 = 4. Plain centring would
    // give x = (800 - 880) / 2 = -40, so the expected 0 shows that the left edge is held on the
    // screen.
    const QPoint centred(0, (800 - 772 - frame.top() - frame.bottom()) / 2);
    // The frame is corrected for only after the window shows, so the position is polled for up to
    // two seconds instead of read once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->frameGeometry().topLeft() == centred; }, 2000))
        << window->frameGeometry().y();
    EXPECT_EQ(window->minimumSize(), QSize(880, 610));
    EXPECT_FALSE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(velmoret.workspace()->page(), Page::clean);
    // Addresses are compared, not values: the workspace has to work on the application's own tools
    // and monitor, not on second ones.
    EXPECT_EQ(&velmoret.workspace()->tools, &velmoret.tools());
    EXPECT_EQ(&velmoret.workspace()->monitor, &velmoret.monitor());
    EXPECT_TRUE(velmoret.showMenuBar()());
    // Known before the window showed, so the first hero draws its cube at once.
    EXPECT_TRUE(Kestrin::MotionPreference::instance().waitForAnswer(std::chrono::seconds(10)));
}

TEST_F(VelmoretAppTest, TheFirstWindowAlreadyShowsMigratedSettings) {
    // Only the legacy domain's file is written. Its three values differ from the defaults and are
    // read back in three places, the workspace, the window's scheme and the extra, so each has to
    // have the migrated value by the end of start().
    QFile legacy(UserDefaults::fileOf(UserDefaults::legacyDomain()));
    ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
    legacy.write(R"({"cleanRemoval": "trash", "showMenuBar": false, "appearance": "Dark"})");
    legacy.close();

    VelmoretApp& velmoret = start();
    EXPECT_EQ(velmoret.workspace()->cleanRemoval(), CleanRemoval::trash);
    EXPECT_EQ(Kestrin::schemeOf(velmoret.window()), Kestrin::Scheme::dark);
    EXPECT_FALSE(velmoret.menuBarExtra()->isInserted());
}

TEST_F(VelmoretAppTest, ADamagedSettingsFileIsKeptAndTheStatusLineSaysWhereOnce) {
    const QString settings = UserDefaults::fileOf(UserDefaults::standardDomain());
    // The comma before the closing brace makes this invalid JSON. The entries before it are well
    // formed and not the defaults, so a partial read would show up below as trash or as a
    // non-empty exclusion list.
    const QByteArray damaged = R"({"cleanRemoval": "trash", "excludedPaths": "[\"/srv/keep\"]",})";
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();

    VelmoretApp& velmoret = start();
    const QString kept = UserDefaults::standard().startTrouble()->kept;
    QFile copy(kept);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), damaged);
    EXPECT_EQ(velmoret.workspace()->cleanRemoval(), CleanRemoval::permanent);
    EXPECT_TRUE(velmoret.workspace()->exclusions().isEmpty());
    EXPECT_EQ(velmoret.workspace()->statusLine(),
              QStringLiteral("The settings file could not be read, so Velmoret started with the defaults. "
                             "The old file was kept as ") +
                  kept + u'.');

    // Nothing is written at start: the file stays at its name, so that other
    // windows keep what they read, and the next start finds it kept already.
    file.open(QIODevice::ReadOnly);
    EXPECT_EQ(file.readAll(), damaged);
    file.close();
    // Destroying the application and setting the same folder again stands for ending the process
    // and starting another one on the same files.
    app.reset();
    UserDefaultsTesting::setFolder(home.root() + QStringLiteral("/config"));
    VelmoretApp& again = start();
    ASSERT_TRUE(UserDefaults::standard().startTrouble());
    // The same path as before means that the second start found the earlier copy and did not make
    // another.
    EXPECT_EQ(UserDefaults::standard().startTrouble()->kept, kept);
    // Choosing a setting is what finally writes the file; up to here it still held the damaged
    // text.
    again.workspace()->appearance.set(Appearance::dark);

    // The next start reads the file written since, and says nothing.
    app.reset();
    UserDefaultsTesting::setFolder(home.root() + QStringLiteral("/config"));
    EXPECT_FALSE(start().workspace()->statusLine());
}

// A pipe in the settings file's place: the window opens (the first read
// would have waited for a writer for ever), says why the settings were not
// read, and leaves the pipe as it is when a setting is chosen, which is
// undone.
TEST_F(VelmoretAppTest, ASettingsFileThatIsNotAFileIsNamedAndLeftAsItIs) {
    const QString settings = UserDefaults::fileOf(UserDefaults::standardDomain());
    // mkfifo fails when the name is taken, so a result of 0 also shows that no settings file was
    // there yet.
    ASSERT_EQ(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);

    VelmoretApp& velmoret = start();
    EXPECT_EQ(velmoret.workspace()->statusLine(),
              QStringLiteral("The settings file ") + settings +
                  QStringLiteral(" could not be read: it is not a regular file. Velmoret started with the defaults, "
                                 "so the \u201cNever clean\u201d list is not applied until the file can be read. "
                                 "The file was left as it is; until it can be read, no setting can be changed, "
                                 "and entries added to \u201cNever clean\u201d are applied in this window and saved "
                                 "once it can be."));
    velmoret.workspace()->appearance.set(Appearance::dark);
    EXPECT_EQ(velmoret.workspace()->appearance(), Appearance::light);
    QFileInfo after(settings);
    // Both checks are needed: isFile() is false for a path with nothing at it too, so exists()
    // shows that the pipe was not removed.
    EXPECT_FALSE(after.isFile());
    EXPECT_TRUE(after.exists());
}

TEST_F(VelmoretAppTest, TheMenuBarSettingInsertsAndRemovesTheExtraWhileTheWindowStays) {
    VelmoretApp& velmoret = start();
    ASSERT_NE(velmoret.menuBarExtra()->trayIcon(), nullptr);
    EXPECT_EQ(velmoret.menuBarExtra()->trayIcon()->toolTip(), QStringLiteral("Velmoret"));
    EXPECT_TRUE(velmoret.menuBarExtra()->isInserted());

    velmoret.workspace()->navigate(Page::settings);
    // The settings page is the current content only after navigate(). The cast gives null for any
    // other page, which the assertion catches before the switch is used.
    auto* settings = qobject_cast<SettingsPage*>(velmoret.window()->currentArea()->content());
    ASSERT_NE(settings, nullptr);
    QTest::mouseClick(settings->menuBarSwitch(), Qt::LeftButton);
    EXPECT_FALSE(velmoret.menuBarExtra()->isInserted());
    // Comparing with QVariant(false) asks for a stored bool; toBool() would turn an empty QVariant
    // into false as well.
    EXPECT_EQ(UserDefaults::standard().value(QStringLiteral("showMenuBar")), QVariant(false));
    EXPECT_TRUE(velmoret.window()->isVisible());

    QTest::mouseClick(settings->menuBarSwitch(), Qt::LeftButton);
    EXPECT_TRUE(velmoret.menuBarExtra()->isInserted());
}

// A switch that cannot be saved (the lock is a pipe) is undone at once: the
// extra stays, and the switch shows it again.
TEST_F(VelmoretAppTest, AMenuBarChoiceThatCannotBeSavedLeavesTheExtraAsTheFileHoldsIt) {
    VelmoretApp& velmoret = start();
    velmoret.workspace()->navigate(Page::settings);
    auto* settings = qobject_cast<SettingsPage*>(velmoret.window()->currentArea()->content());
    ASSERT_NE(settings, nullptr);
    const QString lock = UserDefaults::fileOf(UserDefaults::standardDomain()) + QStringLiteral(".lock");
    // The pipe is made after start(), so the application opens normally and only the save made by
    // the click meets it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0644), 0);
    QTest::mouseClick(settings->menuBarSwitch(), Qt::LeftButton);
    EXPECT_TRUE(velmoret.menuBarExtra()->isInserted());
    EXPECT_TRUE(settings->menuBarSwitch()->isChecked());
    // The refused value must not stay in the settings in memory either; with no entry, the default
    // of on applies.
    EXPECT_FALSE(UserDefaults::standard().contains(QStringLiteral("showMenuBar")));
}

TEST_F(VelmoretAppTest, TheExtraOpensItsPanelAndThePanelCanBringTheWindowBack) {
    VelmoretApp::Options options;
    options.sampler = [] { return SystemSample{}; };
    options.trayAvailable = [] { return true; };
    std::function<void()> reopen;
    // Stands in for the real panel and keeps the function it is handed, so the test can call it
    // later as a control in the panel would.
    options.menuPanel = [&reopen](DeviceTools&, Monitor&, std::function<void()> openWorkspace) {
        reopen = openWorkspace;
        auto* panel = new QWidget;
        panel->setObjectName(QStringLiteral("panelContent"));
        return panel;
    };
    app = std::make_unique<VelmoretApp>(std::move(options));
    app->start();
    app->menuBarExtra()->togglePanel();
    ASSERT_NE(app->menuBarExtra()->panel(), nullptr);
    EXPECT_TRUE(app->menuBarExtra()->panel()->isVisible());
    // findChild() searches below the panel, so a hit shows that the widget from the factory was
    // placed inside it.
    EXPECT_NE(app->menuBarExtra()->panel()->findChild<QWidget*>(QStringLiteral("panelContent")), nullptr);

    app->window()->hide();
    // Calling an empty std::function throws, so the test first makes sure that the factory was
    // given a working one.
    ASSERT_TRUE(reopen);
    reopen();
    EXPECT_TRUE(app->window()->isVisible());
}

TEST_F(VelmoretAppTest, ClosingTheWindowWithTheExtraOnKeepsTheApplicationAndTheTray) {
    VelmoretApp& velmoret = start();
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Geist"));
    EXPECT_EQ(QApplication::font().pixelSize(), 13);
    ASSERT_TRUE(velmoret.menuBarExtra()->isInserted());
    // With this flag true, closing the only window below would ask Qt to quit.
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());

    velmoret.window()->close();
    EXPECT_FALSE(velmoret.window()->isVisible());
    EXPECT_TRUE(velmoret.menuBarExtra()->isInserted());
    // A host that sends only the context-menu request opens the panel too.
    emit velmoret.menuBarExtra()->trayIcon()->activated(QSystemTrayIcon::Context);
    ASSERT_NE(velmoret.menuBarExtra()->panel(), nullptr);
    EXPECT_TRUE(velmoret.menuBarExtra()->panel()->isVisible());
    velmoret.openWindow(QStringLiteral("workspace"));
    EXPECT_TRUE(velmoret.window()->isVisible());

    // With the extra off, the window is the application again.
    velmoret.workspace()->navigate(Page::settings);
    auto* settings = qobject_cast<SettingsPage*>(velmoret.window()->currentArea()->content());
    ASSERT_NE(settings, nullptr);
    QTest::mouseClick(settings->menuBarSwitch(), Qt::LeftButton);
    EXPECT_FALSE(velmoret.menuBarExtra()->isInserted());
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
}

TEST_F(VelmoretAppTest, ThePanelOpensWithoutATrayButNotWhileTheExtraIsOff) {
    VelmoretApp::Options options;
    options.sampler = [] { return SystemSample{}; };
    options.trayAvailable = [] { return false; };
    app = std::make_unique<VelmoretApp>(std::move(options));
    app->start();
    MenuBarExtra* extra = app->menuBarExtra();
    EXPECT_EQ(extra->trayIcon(), nullptr);
    // The result tells whether the toggle was carried out, not whether the panel is open: it is
    // true for opening and for closing, and false once the extra is off.
    ASSERT_TRUE(extra->togglePanel());
    ASSERT_NE(extra->panel(), nullptr);
    EXPECT_TRUE(extra->panel()->isVisible());
    ASSERT_TRUE(extra->togglePanel());
    EXPECT_FALSE(extra->panel()->isVisible());

    // The value is set in the store and not through the switch, so the extra has to follow the
    // setting itself. The panel stays hidden, but panel() still gives it.
    UserDefaults::standard().setValue(QStringLiteral("showMenuBar"), false);
    EXPECT_FALSE(extra->togglePanel());
    EXPECT_FALSE(extra->panel()->isVisible());
}

TEST_F(VelmoretAppTest, CtrlQInTheWindowQuitsTheApplication) {
    VelmoretApp& velmoret = start();
    int quits = 0;
    // quit() acts only inside exec(): run one and press the keys from it.
    QTimer::singleShot(0, velmoret.window(), [&velmoret] {
        velmoret.window()->activateWindow();
        QTest::keyClick(velmoret.window(), Qt::Key_Q, Qt::ControlModifier);
    });
    // The connection is kept so that it can be cut: the lambda refers to the local counter, while
    // qApp lives on after this test.
    const QMetaObject::Connection counting =
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&quits] { ++quits; });
    // Ends the loop if the keys do nothing. The code 7 differs from the 0 that quit() gives, so
    // the test fails instead of hanging.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(7); });
    const int code = QCoreApplication::exec();
    QObject::disconnect(counting);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(quits, 1);
}

}  // namespace
