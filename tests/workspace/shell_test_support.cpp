/*
 * Makes the fixture's objects on demand: window() asks for workspace(), which first makes the
 * tools and monitor that the workspace is given by reference. Later calls return the same objects
 * until the destructor takes them down.
 */
#include "tests/workspace/shell_test_support.h"

#include "tests/design/design_test_support.h"
#include "workspace/user_defaults.h"

#include <QApplication>
#include <QDir>
#include <QTest>

namespace shelltest {

ShellTest::ShellTest() : config_(home.root() + QStringLiteral("/config")) {
    designtest::prepareDesign();
    QDir().mkpath(config_);
    UserDefaultsTesting::setFolder(config_);
}

// Goes from the window back to the tools, so that nothing outlives an object it was given by
// reference. The settings folder is moved away last.
ShellTest::~ShellTest() {
    window_.reset();
    workspace_.reset();
    monitor_.reset();
    tools_.reset();
    UserDefaultsTesting::setFolder(home.root() + QStringLiteral("/gone"));
}

Workspace& ShellTest::workspace() {
    if (!workspace_) {
        tools_ = std::make_unique<DeviceTools>(nullptr);
        monitor_ = std::make_unique<Monitor>([] { return SystemSample{}; });
        workspace_ = std::make_unique<Workspace>(
            *tools_, *monitor_,
            Binding<bool>{[this] { return menuBar; }, [this](const bool& on) { menuBar = on; }, {}});
    }
    return *workspace_;
}

WorkspaceWindow& ShellTest::window() { return window(PageCatalog::standard()); }

// The catalog counts only in the call that makes the window; later calls ignore it.
WorkspaceWindow& ShellTest::window(PageCatalog catalog) {
    if (!window_) {
        window_ = std::make_unique<WorkspaceWindow>(workspace(), std::move(catalog));
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    return *window_;
}

bool ShellTest::waitUntilIdle() {
    Workspace& ws = workspace();
    const bool idle = QTest::qWaitFor([&ws] { return !ws.busy(); }, 5000);
    // Let the queued calls behind the job's end (the first loads) run too.
    QCoreApplication::processEvents();
    // Tells the state before the extra pass, which may have started new work.
    return idle;
}

QString ShellTest::settingsFile() const { return UserDefaults::fileOf(UserDefaults::standardDomain()); }

}  // namespace shelltest
