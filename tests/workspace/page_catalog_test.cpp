/*
 * Checks how a page catalog sets up a workspace's actions, how a disclosure group makes and shows
 * its content, and how idle holds are counted. The fixture adds nothing to ShellTest, which gives
 * the tests their window and workspace. The catalog test has its callbacks append to one list, so
 * the sequence itself is compared. The other two take their objects through a run of states, so
 * later checks depend on the steps before them.
 */
#include "tests/workspace/shell_test_support.h"
#include "workspace/disclosure.h"
#include "workspace/idle_hold.h"
#include "workspace/page_area.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using shelltest::ShellTest;

class PageCatalogTest : public ShellTest {};

TEST_F(PageCatalogTest, ActionsAreInstalledInTheOrderAddedBeforeTheFirstPageIsMade) {
    QStringList order;
    PageCatalog catalog = PageCatalog::standard();
    catalog.setPage(Page::clean, [&order](Workspace& workspace) {
        // The page can already call what the libraries installed.
        order.append(workspace.actions.loadApps ? QStringLiteral("page sees actions")
                                                : QStringLiteral("page without actions"));
        return new QLabel(QStringLiteral("Clean"));
    });
    catalog.addActions([&order](Workspace& workspace) {
        order.append(QStringLiteral("first"));
        workspace.actions.loadApps = [&order] { order.append(QStringLiteral("first's loadApps")); };
    });
    catalog.addActions([&order](Workspace& workspace) {
        order.append(QStringLiteral("second"));
        // A later library may wrap what an earlier one installed.
        workspace.actions.loadApps = [&order, earlier = workspace.actions.loadApps] {
            // The init-capture copied the action before this assignment replaced it, so the call
            // reaches the first library's version and not this lambda again.
            earlier();
            order.append(QStringLiteral("second's loadApps"));
        };
    });
    // An empty installer must neither keep the window from being made nor leave a mark in the
    // order.
    catalog.addActions({});

    window(std::move(catalog));
    EXPECT_EQ(order, (QStringList{QStringLiteral("first"), QStringLiteral("second"),
                                  QStringLiteral("page sees actions")}));
    workspace().actions.loadApps();
    // Skips the three entries made while the window was set up, leaving what the one call above
    // appended.
    EXPECT_EQ(order.mid(3), (QStringList{QStringLiteral("first's loadApps"), QStringLiteral("second's loadApps")}));
}

TEST_F(PageCatalogTest, ADisclosureShowsItsContentOnlyWhileExpandedAndMakesItOnce) {
    QWidget host;
    auto* disclosure = new Disclosure(QStringLiteral("Large files · 2"), &host);
    int made = 0;
    disclosure->setContentFactory([&made] {
        ++made;
        return new QLabel(QStringLiteral("report.pdf"));
    });
    // A widget inside a hidden window does not count as visible, so the host is shown before the
    // content is checked.
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QSignalSpy changes(disclosure, &Disclosure::expandedChanged);

    QToolButton* button = disclosure->button();
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Large files · 2"));
    EXPECT_EQ(button->text(), QStringLiteral("Large files · 2"));
    EXPECT_TRUE(button->isCheckable());
    EXPECT_FALSE(disclosure->isExpanded());
    EXPECT_EQ(disclosure->content(), nullptr);
    EXPECT_EQ(made, 0);

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_NE(disclosure->content(), nullptr);
    EXPECT_TRUE(disclosure->content()->isVisible());
    EXPECT_EQ(button->arrowType(), Qt::DownArrow);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(disclosure->content()->isVisible());
    EXPECT_EQ(button->arrowType(), Qt::RightArrow);
    disclosure->setExpanded(true);
    // Repeats the state already set, so it must not emit: the changes stay at three (open, closed,
    // open) and the factory has run once.
    disclosure->setExpanded(true);
    EXPECT_TRUE(disclosure->content()->isVisible());
    EXPECT_EQ(made, 1);
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes.at(2).at(0).toBool(), true);

    // A label in place of the text: the button keeps the title as its name,
    // and a click on the label toggles the group as well.
    auto* label = new QLabel(QStringLiteral("HOMEBREW FORMULAE · 2"));
    disclosure->setLabel(label);
    disclosure->setTitle(QStringLiteral("Homebrew formulae · 2"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Homebrew formulae · 2"));
    EXPECT_TRUE(button->text().isEmpty());
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_FALSE(disclosure->isExpanded());
    EXPECT_FALSE(disclosure->content()->isVisible());
}

TEST_F(PageCatalogTest, IdleHoldsCountUntilTheLastOneGoes) {
    EXPECT_FALSE(IdleHold::held(workspace()));
    auto shared = std::make_shared<IdleHold>(workspace());
    {
        IdleHold second(workspace());
        EXPECT_TRUE(IdleHold::held(workspace()));
        second.release();
        // Releasing the same hold again must not count twice: two holds go down to one and stay
        // there, so `shared` still holds.
        second.release();
        EXPECT_TRUE(IdleHold::held(workspace()));
    }
    EXPECT_TRUE(IdleHold::held(workspace()));
    // Dropping the only owner destroys the hold, which ends it without a call to release().
    shared.reset();
    EXPECT_FALSE(IdleHold::held(workspace()));
}

}  // namespace
