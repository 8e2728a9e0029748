/*
 * Exercises the menu-bar panel inside a popup: which lines and items it shows, and what choosing
 * them does. Readings come from a feed that the tests can hold back, and power assertions are
 * replaced by a recorder so that nothing is asked of the real system. Choosing an item acts on the
 * tools or calls the callback for opening the window, and then closes the popup. Tests show the
 * popup again before they read the items that the choice has changed.
 */
#include "pages/status/menu_panel.h"

#include "platform/power_assertion.h"
#include "tests/pages/status/status_page_test_support.h"
#include "workspace/user_defaults.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

namespace {

class MenuPanelTest : public statustest::StatusPageTest {
protected:
    // The first function stands for taking an assertion and records its type; the second, for
    // releasing one, does nothing. The returned number is the length of the list after the append,
    // so the assertions are numbered 1, 2 and so on.
    MenuPanelTest() {
        platform::testing::setPowerAssertions({[this](const QString& type, const QString&) {
                                                   taken.append(type);
                                                   return std::optional<std::uint32_t>(taken.size());
                                               },
                                               [](std::uint32_t) {}});
    }
    // The popup goes first, and the panel with it as its child, while the tools and the monitor of
    // the base fixture still exist. Clearing the recorder comes after that, because its function
    // captures this fixture and must not outlive it. Without a call to open() the delete acts on
    // null and does nothing.
    ~MenuPanelTest() override {
        delete popup_;
        platform::testing::clearPowerAssertions();
    }

    // The panel in a popup, as the menu-bar extra shows it.
    MenuPanel* open() {
        // Meant for one call per test: popup_ remembers a single popup, and the destructor deletes
        // that one.
        popup_ = new QWidget(nullptr, Qt::Popup);
        auto* column = new QVBoxLayout(popup_);
        panel_ = new MenuPanel(tools(), monitor(), [this] { ++opened; });
        column->addWidget(panel_);
        popup_->show();
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(popup_));
        return panel_;
    }

    // The panel's lines and items from top to bottom, as shown now.
    QStringList items() const {
        QStringList shown;
        // Only direct children count, so a label inside an item does not appear as an entry of its
        // own. The list follows the order of the panel's children and not their positions.
        for (QWidget* child : panel_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isVisibleTo(popup_)) continue;
            if (child->objectName() == QStringLiteral("menuSeparator"))
                shown.append(QStringLiteral("---"));
            else
                shown.append(statustest::shownText(child));
        }
        return shown;
    }

    // An item's object name is its title, and it follows the title when that changes: "Stay Awake"
    // is found as "Stop Stay Awake" while it is active. Hidden items are found too.
    MenuItemButton* item(const QString& title) const { return panel_->findChild<MenuItemButton*>(title); }

    QWidget* popup_ = nullptr;
    MenuPanel* panel_ = nullptr;
    QStringList taken;
    int opened = 0;
};

TEST_F(MenuPanelTest, LinesAppearWithTheFirstAndSecondReading) {
    feed().hold();
    open();
    // Without a reading there is neither a line nor a separator above the first item.
    EXPECT_EQ(items(), (QStringList{"Open Velmoret", "Stay Awake", "Wipe Mode", "---", "Quit Velmoret"}));

    feed().letThrough();
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor().sample().has_value(); }, 5000));
    // The first reading brings the disk line and its separator together. The CPU has no value
    // until a second reading has come in.
    EXPECT_EQ(items(),
              (QStringList{"Disk free: 45 GB", "---", "Open Velmoret", "Stay Awake", "Wipe Mode", "---", "Quit Velmoret"}));

    feed().letThrough();
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor().cpu().has_value(); }, 5000));
    EXPECT_EQ(items().mid(0, 3), (QStringList{"Disk free: 45 GB", "CPU: 30%", "---"}));
}

TEST_F(MenuPanelTest, StayAwakeChoicesReadTheModeWhenChosenAndCloseThePopup) {
    open();
    QMenu* menu = item(QStringLiteral("Stay Awake"))->menu();
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (QAction* action : menu->actions()) titles.append(action->text());
    EXPECT_EQ(titles, (QStringList{"30 Minutes", "1 Hour", "2 Hours", "Until Stopped"}));

    // Stored after the panel was made: read when the item is chosen.
    UserDefaults::standard().setValue(QStringLiteral("keepScreenOnMode"), QStringLiteral("Display and tasks"));
    // Index 3 is "Until Stopped": awake becomes active without an end time. The stored mode covers
    // tasks too, so two assertions are taken, the display first.
    menu->actions().at(3)->trigger();
    EXPECT_FALSE(popup_->isVisible());
    EXPECT_TRUE(tools().awakeActive());
    EXPECT_FALSE(tools().awakeUntil().has_value());
    EXPECT_EQ(taken, (QStringList{"PreventUserIdleDisplaySleep", "PreventUserIdleSystemSleep"}));
    popup_->show();
    EXPECT_TRUE(items().contains(QStringLiteral("Stop Stay Awake")));
    EXPECT_FALSE(items().contains(QStringLiteral("Stay Awake")));

    QTest::mouseClick(item(QStringLiteral("Stop Stay Awake")), Qt::LeftButton);
    EXPECT_FALSE(tools().awakeActive());
    UserDefaults::standard().remove(QStringLiteral("keepScreenOnMode"));
    // Index 0 is "30 Minutes", which does set an end. With the stored mode removed only the
    // display is kept awake; had the tasks been included, the last type recorded would be the one
    // for the system. The menu fetched at the start is still in use here, so it has to survive the
    // change of title.
    menu->actions().at(0)->trigger();
    EXPECT_EQ(taken.last(), QStringLiteral("PreventUserIdleDisplaySleep"));
    ASSERT_TRUE(tools().awakeUntil().has_value());
}

TEST_F(MenuPanelTest, WipeModeUsesTheStoredLengthAndEndsFromThePanel) {
    open();
    QTest::mouseClick(item(QStringLiteral("Wipe Mode")), Qt::LeftButton);
    EXPECT_EQ(cover().shown, 1);
    EXPECT_FALSE(popup_->isVisible());
    // The choice closed the popup, so it is shown again before the item under its new title is
    // read and clicked.
    popup_->show();
    EXPECT_TRUE(items().contains(QStringLiteral("End Wipe Mode")));
    QTest::mouseClick(item(QStringLiteral("End Wipe Mode")), Qt::LeftButton);
    EXPECT_FALSE(tools().screenCovered());
    popup_->show();
    EXPECT_TRUE(items().contains(QStringLiteral("Wipe Mode")));
}

TEST_F(MenuPanelTest, OpenVelmoretAndQuit) {
    open();
    QTest::mouseClick(item(QStringLiteral("Open Velmoret")), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(popup_->isVisible());

    // Ctrl+Q works while the popup is open: the item is chosen, which
    // closes the popup. (Quitting itself ends the drive's journey.)
    popup_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup_));
    // Sent to the popup and not to the item, so the shortcut has to work without the item having
    // the focus.
    QTest::keyClick(popup_, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(popup_->isVisible());
    // Still 1: the popup closed because of Quit, and the callback for opening the window was not
    // called again.
    EXPECT_EQ(opened, 1);
}

}  // namespace
