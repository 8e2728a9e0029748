#pragma once

#include "services/device_tools.h"
#include "services/monitor.h"
#include "services/screen_cover.h"
#include "tests/pages/status/status_fixture.h"
#include "tests/support/temp_home.h"
#include "workspace/workspace_state.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace statustest {

// A cover that shows nothing and only counts: Wipe Mode without windows.
class CountingCover : public ScreenCover {
public:
    int show(std::function<void()> escapePressed) override {
        ++shown;
        escape = std::move(escapePressed);
        return 1;
    }
    void hide() override { ++hidden; }

    int shown = 0;
    int hidden = 0;
    std::function<void()> escape;
};

// A fixture home and settings folder, the design prepared, and a workspace
// over device tools with a counting cover and a monitor fed fixture
// readings (statusfixture::machine unless a test gives its own).
class StatusPageTest : public ::testing::Test {
protected:
    StatusPageTest();
    ~StatusPageTest() override;

    Workspace& workspace() { return *workspace_; }
    Monitor& monitor() { return *monitor_; }
    DeviceTools& tools() { return *tools_; }
    CountingCover& cover() { return *cover_; }
    statusfixture::Feed& feed() { return feed_; }

    // Shows `content` in a window 1200 points wide, in the light appearance.
    QWidget* host(QWidget* content, int width = 1200);

    testsupport::TempHome home;
    bool menuBar = true;

private:
    statusfixture::Feed feed_;
    CountingCover* cover_ = nullptr;
    std::unique_ptr<DeviceTools> tools_;
    std::unique_ptr<Monitor> monitor_;
    std::unique_ptr<Workspace> workspace_;
    std::unique_ptr<QWidget> window_;
};

// The text a widget of the live pages shows: a KestrinText, FittingText,
// ElidedText, QLabel or button; empty for anything else.
QString shownText(const QWidget* widget);

// The text of the visible widget named `name` inside `root`; "(missing)"
// when there is none.
QString textOf(const QWidget* root, const QString& name);

}  // namespace statustest

// Failures name texts and lists of texts as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}
