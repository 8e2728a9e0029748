/*
 * Checks how the window, its navigation bar, pages, sheets and status line follow the Workspace
 * state, and how clicks and closed dialogs write back to it. Tests usually set a property or press
 * a control and then read the other side of the binding. Pages are reached through navigate(),
 * which also starts the first loads of the software lists. Loads are counted by stubs that have to
 * be installed before the visit they are to count.
 */
#include "tests/workspace/shell_test_support.h"
#include "workspace/navigation_bar.h"
#include "workspace/page_area.h"
#include "workspace/page_header.h"
#include "workspace/placeholder_page.h"
#include "workspace/settings_page.h"
#include "workspace/state_presentation.h"
#include "workspace/status_line.h"
#include "workspace/workspace_window.h"

#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"
#include "tests/design/design_test_support.h"

#include <QAccessible>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QTest>

namespace {

using shelltest::find;
using shelltest::ShellTest;

class NavigationTest : public ShellTest {
protected:
    // Counts the first loads the shell starts.
    void countLoads() {
        // The stubs replace the loaders, return at once and never touch busy, so a count tells how
        // often the shell asked for a load and nothing else.
        workspace().actions.loadApps = [this] { ++appLoads; };
        workspace().actions.loadStartup = [this] { ++startupLoads; };
    }

    // Looks a tab up by object name, which is the identifier in NavigationBar::tabs. An unknown
    // identifier gives null.
    NavigationTab* tab(const char* identifier) {
        return window().navigationBar()->findChild<NavigationTab*>(QString::fromLatin1(identifier));
    }

    int appLoads = 0;
    int startupLoads = 0;
};

TEST(WorkspaceWindowFrame, TheDefaultSizeFitsTheScreenButNeverGoesBelowTheMinimum) {
    struct Case {
        const char* screen;
        QRect available;
        QRect frame;
        // The desktop's title bar and borders around the inside.
        QMargins decorations = {};
    };
    const QMargins titleBar(1, 22, 1, 1);
    // The inside starts at 1200 x 772, shrinks to what the screen leaves beside the decorations,
    // but stops at 880 x 610. The frame adds the decorations and is centred: with the title bar on
    // 1600 x 1000 it is 1202 x 795, at x = (1600 - 1202) / 2 = 199 and y = 205 / 2, cut to 102. A
    // frame larger than the screen is not centred at a negative offset but starts at the screen's
    // own corner, as on 800 x 500.
    const Case cases[] = {
        {"room to spare", {0, 0, 1600, 1000}, {200, 114, 1200, 772}},
        {"a panel on top", {0, 32, 1920, 1048}, {360, 170, 1200, 772}},
        {"scale 1.5 of 1600 x 1000", {0, 0, 1067, 667}, {0, 0, 1067, 667}},
        {"narrow but tall", {0, 0, 1000, 900}, {0, 64, 1000, 772}},
        {"scale 2 of 1600 x 1000", {0, 0, 800, 500}, {0, 0, 880, 610}},
        {"too short only, a second screen", {1600, 0, 1280, 600}, {1640, 0, 1200, 610}},
        // The whole frame fits: the inside gives way to the title bar.
        {"1024 x 768 with a title bar", {0, 0, 1024, 768}, {0, 0, 1024, 768}, titleBar},
        {"room to spare with a title bar", {0, 0, 1600, 1000}, {199, 102, 1202, 795}, titleBar},
        {"the minimum and a title bar too tall for the screen", {0, 0, 800, 600}, {0, 0, 882, 633}, titleBar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        EXPECT_EQ(WorkspaceWindow::initialFrame(c.available, c.decorations), c.frame);
    }
}

TEST_F(NavigationTest, TheSheetsStandOutByAnEdgeInBothAppearances) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        window();
        workspace().appearance.set(appearance);
        struct Sheet {
            const char* name;
            std::function<void()> open;
            StatePresentation* presentation;
        };
        // The sheets are opened through the workspace state, not by clicks, so the table can treat
        // both alike: change the state, then ask the presentation for its dialog.
        const Sheet sheets[] = {
            {"History", [this] { workspace().loadHistory(); }, window().historySheet()},
            {"Doctor", [this] { workspace().showingDoctor.set(true); }, window().doctorSheet()},
        };
        for (const Sheet& sheet : sheets) {
            SCOPED_TRACE(testing::Message() << sheet.name << " in " << rawValue(appearance).toStdString());
            sheet.open();
            QDialog* dialog = sheet.presentation->dialog();
            ASSERT_NE(dialog, nullptr);
            // The dialog has to be on screen and laid out before it is grabbed, or the edge would
            // be looked for in an unfinished picture.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            EXPECT_EQ(designtest::edgeFaults(dialog->grab().toImage(), Kestrin::rule(*preferredScheme(appearance))), 0);
            // Closes this sheet before the next one opens, so one window-modal dialog is up at a
            // time.
            dialog->reject();
        }
    }
}

TEST_F(NavigationTest, MovingToAnotherPageClearsTheStatusLineAndTheSearchText) {
    Workspace& ws = workspace();
    ws.statusLine.set(QStringLiteral("Done."));
    ws.search.set(QStringLiteral("mail"));
    // The workspace starts on the Clean page, so this is no move and both texts must stay.
    ws.navigate(Page::clean);
    EXPECT_EQ(ws.statusLine(), QStringLiteral("Done."));
    EXPECT_EQ(ws.search(), QStringLiteral("mail"));

    ws.navigate(Page::apps);
    // The move to Apps was itself a change of page, so the search text is set anew to have
    // something for the next move to clear.
    ws.search.set(QStringLiteral("mail"));
    ws.navigate(Page::startup);
    EXPECT_EQ(ws.page(), Page::startup);
    EXPECT_FALSE(ws.statusLine().has_value());
    EXPECT_EQ(ws.search(), QString());
}

TEST_F(NavigationTest, TheSoftwareListsLoadOnTheirFirstVisitOnly) {
    countLoads();
    Workspace& ws = workspace();
    ws.navigate(Page::apps);
    // The flag is set when the load is started, not when it ends: the stub loads nothing and
    // reports nothing back.
    EXPECT_TRUE(ws.loadedApplications());
    ws.navigate(Page::startup);
    ws.navigate(Page::apps);
    ws.navigate(Page::startup);
    ws.navigate(Page::overview);
    EXPECT_EQ(appLoads, 1);
    EXPECT_EQ(startupLoads, 1);
    EXPECT_TRUE(ws.loadedStartup());
}

TEST_F(NavigationTest, AFirstVisitWhileBusyLoadsAsSoonAsTheJobEnds) {
    countLoads();
    Workspace& ws = workspace();
    ws.busy.set(true);  // a Clean removal holds it
    ws.navigate(Page::apps);
    // A visit while busy neither loads nor marks the list as loaded. If the flag were set here,
    // the list would count as visited and stay empty.
    EXPECT_EQ(appLoads, 0);
    EXPECT_FALSE(ws.loadedApplications());

    ws.busy.set(false);
    // The waiting load may be started from the event loop instead of inside busy.set(), so events
    // are processed before counting.
    QCoreApplication::processEvents();
    EXPECT_EQ(appLoads, 1);
    EXPECT_TRUE(ws.loadedApplications());
}

TEST_F(NavigationTest, ACompletionThatStartsAJobKeepsTheFirstLoadWaiting) {
    countLoads();
    Workspace& ws = workspace();
    bool reloadStarted = false;
    // The first job's completion starts a second job at once. The load asked for in between has to
    // wait for both: if it were started as soon as the first job ended, it would compete with the
    // second. reloadStarted shows that the second job did take hold of busy.
    ws.doWork([] { return 0; },
              [&](int) {
                  ws.doWork([] { return 0; }, [](int) {});
                  reloadStarted = ws.busy();
              });
    ws.navigate(Page::startup);
    // Besides letting both jobs end, this keeps the locals alive that the completion captures by
    // reference.
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(reloadStarted);
    EXPECT_EQ(startupLoads, 1);
}

TEST_F(NavigationTest, TheAppsTabIsActiveOnEverySoftwarePage) {
    struct Case {
        Page shown;
        const char* active;  // none: no tab is active
    };
    const Case cases[] = {
        {Page::clean, "tab.clean"},       {Page::apps, "tab.software"},     {Page::startup, "tab.software"},
        {Page::packages, "tab.software"}, {Page::optimize, "tab.optimize"}, {Page::analyze, "tab.analyze"},
        {Page::status, "tab.status"},     {Page::overview, nullptr},        {Page::ai, nullptr},
        {Page::tools, nullptr},           {Page::settings, nullptr},
    };
    window();
    for (const Case& c : cases) {
        workspace().navigate(c.shown);
        // Every tab is compared, not just the expected one, so a tab left active from the page
        // before fails as well. With a null entry all tabs must be inactive.
        for (const NavigationBar::TabEntry& entry : NavigationBar::tabs) {
            const bool expected = c.active && QString::fromLatin1(c.active) == QString::fromLatin1(entry.identifier);
            EXPECT_EQ(tab(entry.identifier)->isActive(), expected)
                << rawValue(c.shown).toStdString() << " " << entry.identifier;
        }
    }
}

TEST_F(NavigationTest, TabsAndButtonsOfTheBarNavigate) {
    window();
    NavigationTab* software = tab("tab.software");
    // The capitals are for the eye only; assistive tools are given the word in ordinary case.
    EXPECT_EQ(software->text(), QStringLiteral("APPS"));
    EXPECT_EQ(software->accessibleName(), QStringLiteral("Apps"));
    QTest::mouseClick(software, Qt::LeftButton);
    EXPECT_EQ(workspace().page(), Page::apps);

    QTest::mouseClick(window().navigationBar()->findChild<QAbstractButton*>(QStringLiteral("Settings")),
                      Qt::LeftButton);
    EXPECT_EQ(workspace().page(), Page::settings);
}

TEST_F(NavigationTest, TheShownPagesTabStaysActiveWhenClickedAgainOrPressed) {
    window();
    NavigationTab* clean = tab("tab.clean");
    workspace().navigate(Page::clean);
    ASSERT_TRUE(clean->isActive());
    // A plain checkable button would switch itself off when clicked while on. Here the active tab
    // follows the page, so neither repeated clicks nor the space key may change it.
    QTest::mouseClick(clean, Qt::LeftButton);
    QTest::mouseClick(clean, Qt::LeftButton);
    EXPECT_TRUE(clean->isActive());
    clean->setFocus();
    QTest::keyClick(clean, Qt::Key_Space);
    EXPECT_TRUE(clean->isActive());
    EXPECT_EQ(workspace().page(), Page::clean);

    // Told as a selected page tab, not as a check box.
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(clean);
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->role(), QAccessible::PageTab);
    EXPECT_TRUE(told->state().selected);
    EXPECT_FALSE(told->state().checkable);
    QAccessibleInterface* other = QAccessible::queryAccessibleInterface(tab("tab.status"));
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->state().selected);
}

TEST_F(NavigationTest, TheApplicationMenuLeadsToTheOtherPagesAndTheDoctor) {
    window();
    auto* menuButton = window().navigationBar()->findChild<AppMenuButton*>(QStringLiteral("Velmoret menu"));
    ASSERT_NE(menuButton, nullptr);
    EXPECT_EQ(menuButton->toolTip(), QStringLiteral("Overview, AI tools, Tools and Doctor"));
    QStringList items;
    for (QAction* action : menuButton->menu()->actions())
        items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items, (QStringList{QStringLiteral("Overview"), QStringLiteral("AI Tools"), QStringLiteral("Tools"),
                                  QStringLiteral("-"), QStringLiteral("Doctor")}));

    // The indices count the separator: 0 Overview, 1 AI Tools, 2 Tools, 3 the separator, 4 Doctor.
    // A new item shifts them. Triggering the action directly avoids opening the menu.
    menuButton->menu()->actions()[1]->trigger();
    EXPECT_EQ(workspace().page(), Page::ai);

    menuButton->menu()->actions()[4]->trigger();
    EXPECT_TRUE(workspace().showingDoctor());
    QDialog* doctor = window().doctorSheet()->dialog();
    ASSERT_NE(doctor, nullptr);
    EXPECT_EQ(doctor->size(), QSize(600, 350));
    EXPECT_TRUE(doctor->windowModality() == Qt::WindowModal);
    // Dismissing the dialog must clear the state too; otherwise the workspace would still say the
    // Doctor is showing.
    doctor->reject();
    EXPECT_FALSE(workspace().showingDoctor());
}

TEST_F(NavigationTest, EachPageGetsItsOwnKindOfTop) {
    window();
    struct Case {
        Page page;
        bool header;
        bool landing;
        bool softwareBar;
    };
    // The three kinds of top exclude each other, so no row has more than one true. Clean and
    // Status have none of them.
    const Case cases[] = {
        {Page::clean, false, false, false},   {Page::apps, false, false, true},
        {Page::startup, false, false, true},  {Page::packages, false, false, true},
        {Page::analyze, false, true, false},  {Page::ai, false, true, false},
        {Page::optimize, false, true, false}, {Page::status, false, false, false},
        {Page::overview, true, false, false}, {Page::tools, true, false, false},
        {Page::settings, true, false, false},
    };
    for (const Case& c : cases) {
        workspace().navigate(c.page);
        // The area is fetched again after each move, and its page is asserted first so that the
        // lookups below cannot pass on the area of another page.
        PageArea* area = window().currentArea();
        ASSERT_EQ(area->page(), c.page);
        EXPECT_EQ(find<PageHeader>(area, QStringLiteral("pageHeader")) != nullptr, c.header)
            << rawValue(c.page).toStdString();
        EXPECT_EQ(find<QWidget>(area, QStringLiteral("landing")) != nullptr, c.landing)
            << rawValue(c.page).toStdString();
        EXPECT_EQ(find<QWidget>(area, QStringLiteral("softwareRow")) != nullptr, c.softwareBar)
            << rawValue(c.page).toStdString();
    }
    // The pages of other parts of the program are placeholders showing their title.
    workspace().navigate(Page::status);
    auto* status = qobject_cast<PlaceholderPage*>(window().currentArea()->content());
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->title(), QStringLiteral("Status"));
    workspace().navigate(Page::settings);
    EXPECT_NE(qobject_cast<SettingsPage*>(window().currentArea()->content()), nullptr);
}

TEST_F(NavigationTest, APageIsMadeByTheFactoryTheCatalogueHoldsForIt) {
    PageCatalog catalog = PageCatalog::standard();
    int made = 0;
    // The factory replaces the standard one for Overview alone. It has to be set before the
    // catalogue is moved into the window.
    catalog.setPage(Page::overview, [&made](Workspace&) {
        ++made;
        auto* label = new QLabel(QStringLiteral("the overview"));
        label->setObjectName(QStringLiteral("overviewPage"));
        return label;
    });
    window(std::move(catalog));
    // Building the window makes no Overview page. The first visit makes it, and coming back from
    // Clean shows the same one again, so the count stays at 1.
    EXPECT_EQ(made, 0);
    workspace().navigate(Page::overview);
    workspace().navigate(Page::clean);
    workspace().navigate(Page::overview);
    EXPECT_EQ(made, 1);
    EXPECT_NE(find<QLabel>(window().currentArea(), QStringLiteral("overviewPage")), nullptr);
}

TEST_F(NavigationTest, TheCleanReviewReplacesTheMainLayoutOnlyWithAReportAndNoScan) {
    window();
    Workspace& ws = workspace();
    // The review needs three things at once: reviewingClean set, a report present and no scan
    // running. The flag alone shows nothing.
    ws.reviewingClean.set(true);
    EXPECT_EQ(window().cleanReview(), nullptr);
    ws.cleanReport.set(CleanReport{});
    ASSERT_NE(window().cleanReview(), nullptr);
    EXPECT_FALSE(window().mainLayout()->isVisible());

    // While a scan runs, the main layout with the Clean hero is shown.
    ws.cleanScanning.set(true);
    EXPECT_EQ(window().cleanReview(), nullptr);
    EXPECT_TRUE(window().mainLayout()->isVisible());
    // The end of the scan brings the review back by itself, because reviewingClean and the report
    // were kept meanwhile.
    ws.cleanScanning.set(false);
    ASSERT_NE(window().cleanReview(), nullptr);

    // Closing the review keeps the report and shows the Clean page again.
    ws.reviewingClean.set(false);
    EXPECT_EQ(window().cleanReview(), nullptr);
    EXPECT_TRUE(ws.cleanReport().has_value());
    EXPECT_EQ(window().currentArea()->page(), Page::clean);
}

TEST_F(NavigationTest, TheStatusLineIsShownOnlyWhileSet) {
    window();
    StatusLine* line = window().statusLine();
    EXPECT_FALSE(line->isVisible());
    // The text holds a line break and tags, as a file name might. It must appear letter for
    // letter, which is why the format is checked as well: with automatic detection the tags could
    // be read as markup.
    workspace().statusLine.set(QStringLiteral("2 items moved to Trash.\n<b>x</b>: The item changed."));
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->label()->text(), QStringLiteral("2 items moved to Trash.\n<b>x</b>: The item changed."));
    EXPECT_EQ(line->label()->textFormat(), Qt::PlainText);
    workspace().statusLine.set(std::nullopt);
    EXPECT_FALSE(line->isVisible());
}

TEST_F(NavigationTest, TheWindowWearsTheStoredAppearance) {
    // The first appearance is set before the test asks for the window, the second while the window
    // exists, so both the initial value and a later change are covered.
    workspace().appearance.set(Appearance::dark);
    EXPECT_EQ(Kestrin::windowAppearance(&window()), Appearance::dark);
    EXPECT_EQ(Kestrin::schemeOf(&window()), Kestrin::Scheme::dark);
    workspace().appearance.set(Appearance::system);
    // No scheme is checked for system, since it depends on the desktop the test runs on.
    EXPECT_EQ(Kestrin::windowAppearance(&window()), Appearance::system);
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Velmoret"));
    EXPECT_EQ(window().minimumSize(), QSize(880, 610));
}

}  // namespace
