#pragma once

#include "services/device_tools.h"
#include "services/monitor.h"
#include "tests/support/temp_home.h"
#include "workspace/page_catalog.h"
#include "workspace/workspace_state.h"
#include "workspace/workspace_window.h"
#include "tests/support/text_printers.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace shelltest {

// A fixture home and settings folder in a temporary directory, the design
// prepared, and a workspace over quiet shared objects; the window is made
// on first use. Nothing of the user's own settings or home is touched.
class ShellTest : public ::testing::Test {
protected:
    ShellTest();
    ~ShellTest() override;

    Workspace& workspace();
    // The window, shown and exposed.
    WorkspaceWindow& window();
    // The window made with `catalog` instead of the standard one.
    WorkspaceWindow& window(PageCatalog catalog);

    // Lets queued calls and background results arrive until `busy` is
    // false; false when it stays set for five seconds.
    bool waitUntilIdle();

    const QString& configFolder() const { return config_; }
    QString settingsFile() const;

    testsupport::TempHome home;
    bool menuBar = true;

private:
    QString config_;
    std::unique_ptr<DeviceTools> tools_;
    std::unique_ptr<Monitor> monitor_;
    std::unique_ptr<Workspace> workspace_;
    std::unique_ptr<WorkspaceWindow> window_;
};

// The first visible widget named `name` of the given type inside `root`.
template <typename Widget>
Widget* find(QObject* root, const QString& name) {
    for (Widget* widget : root->findChildren<Widget*>(name)) {
        if (widget->isVisibleTo(static_cast<QWidget*>(widget->window()))) return widget;
    }
    return nullptr;
}

}  // namespace shelltest
