/*
 * Checks what stands at the top of a page: a header with title, action and busy indicator, or a
 * landing with one main button until there is a result to show. The tests replace workspace
 * actions with recorders or stubs, then drive the window by navigation, clicks and keys. Job
 * progress is played by setting `busy` and storing reports by hand, so no real scan runs. What the
 * user sees is then read back from the current area, and the order of those state changes is part
 * of each scenario.
 */
#include "workspace/page_header.h"
#include "design/focus_ring.h"
#include "design/kestrin_index_row.h"
#include "design/kestrin_text.h"
#include "tests/workspace/shell_test_support.h"
#include "workspace/busy_indicator.h"
#include "workspace/landing_hero.h"
#include "workspace/page_area.h"
#include "workspace/state_presentation.h"

#include <QFileDialog>
#include <QPushButton>
#include <QTest>

namespace {

using shelltest::find;
using shelltest::ShellTest;

class PageHeaderTest : public ShellTest {
protected:
    // Searches the current area anew at each call, so a result kept from before a navigation or a
    // change of state may no longer be the one on show.
    PageHeader* header() { return find<PageHeader>(window().currentArea(), QStringLiteral("pageHeader")); }
    LandingHero* landing() { return find<LandingHero>(window().currentArea(), QStringLiteral("landing")); }
};

TEST_F(PageHeaderTest, AHeaderShowsThePageTitleAndSubtitleAndOnlyAnalyzeAndAIToolsHaveAnAction) {
    window();
    workspace().navigate(Page::tools);
    ASSERT_NE(header(), nullptr);
    EXPECT_EQ(header()->findChild<KestrinText*>(QStringLiteral("pageTitle"))->text(), QStringLiteral("Tools"));
    EXPECT_TRUE(header()->findChild<KestrinText*>(QStringLiteral("pageTitle"))->isHeading());
    EXPECT_EQ(header()->findChild<KestrinText*>(QStringLiteral("pageSubtitle"))->text(),
              QStringLiteral("Display controls and system diagnostics."));

    // Optimize belongs here although its landing has a button: that button is the landing's own,
    // not a header action.
    for (const Page page : {Page::overview, Page::tools, Page::settings, Page::optimize})
        EXPECT_FALSE(headerAction(workspace(), page).has_value()) << rawValue(page).toStdString();
    EXPECT_EQ(headerAction(workspace(), Page::analyze)->title, QStringLiteral("Choose folder"));
    EXPECT_EQ(headerAction(workspace(), Page::analyze)->icon, QStringLiteral("folder"));
    EXPECT_EQ(headerAction(workspace(), Page::ai)->title, QStringLiteral("Measure storage"));
    EXPECT_EQ(headerAction(workspace(), Page::ai)->icon, QStringLiteral("magnifyingglass"));
}

TEST_F(PageHeaderTest, WhileAnyJobRunsTheHeaderShowsItsIndicatorAndDisablesItsAction) {
    int measured = 0;
    workspace().actions.scanAI = [&measured] { ++measured; };
    // With a report stored beforehand, the page is expected to open with its header, and so with
    // the action under test.
    workspace().aiReport.set(DiskReport{});
    window();
    workspace().navigate(Page::ai);
    ASSERT_NE(header(), nullptr);
    QPushButton* action = header()->actionButton();
    ASSERT_NE(action, nullptr);
    EXPECT_FALSE(header()->indicator()->isVisible());

    workspace().busy.set(true);
    EXPECT_TRUE(header()->indicator()->isVisible());
    EXPECT_EQ(header()->indicator()->accessibleName(), QStringLiteral("Working"));
    EXPECT_FALSE(action->isEnabled());
    workspace().busy.set(false);
    // A disabled button ignores clicks, so a count of 1 shows both that the button came back and
    // that it runs scanAI.
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(measured, 1);

    // Pages without an action show the indicator of a job started elsewhere.
    workspace().busy.set(true);
    // `busy` turned true before this move and does not change after it, so the header must show
    // the state as it stands, not wait for a change.
    workspace().navigate(Page::overview);
    EXPECT_TRUE(header()->indicator()->isVisible());
    EXPECT_EQ(header()->actionButton(), nullptr);
}

TEST_F(PageHeaderTest, AnalyzeLandsOnItsHeroUntilAnAnalysisIsStored) {
    QStringList analysed;
    workspace().actions.analyze = [&analysed](const QString& folder) { analysed.append(folder); };
    window();
    workspace().navigate(Page::analyze);
    ASSERT_NE(landing(), nullptr);
    EXPECT_EQ(landing()->actionButton()->text(), QStringLiteral("Map your home folder"));
    QList<KestrinIndexRow*> rows = landing()->findChildren<KestrinIndexRow*>();
    EXPECT_EQ(rows.size(), 4);

    // Return presses the hero's button.
    window().activateWindow();
    // The key goes to the window, not to the button, so the landing has to work without the button
    // being focused first.
    QTest::keyClick(&window(), Qt::Key_Return);
    EXPECT_EQ(analysed, QStringList{home.path()});

    workspace().busy.set(true);
    EXPECT_FALSE(landing()->actionButton()->isVisible());
    EXPECT_TRUE(landing()->workingRow()->isVisible());
    EXPECT_NE(landing()->workingRow()->findChild<BusyIndicator*>(), nullptr);
    // While the job runs, Return must not start a second one: the list keeps its single entry.
    QTest::keyClick(&window(), Qt::Key_Return);
    EXPECT_EQ(analysed.size(), 1);

    workspace().busy.set(false);
    // An empty report is enough, since it is the presence of a report that replaces the landing
    // with the header, not its contents.
    workspace().analysis.set(DiskReport{});
    EXPECT_EQ(landing(), nullptr);
    ASSERT_NE(header(), nullptr);
    ASSERT_NE(header()->actionButton(), nullptr);
    EXPECT_EQ(header()->actionButton()->text(), QStringLiteral("Choose folder"));

    // "Choose folder" opens the folder panel; cancelling it changes nothing else.
    QTest::mouseClick(header()->actionButton(), Qt::LeftButton);
    // `browse` mirrors the panel: the click sets it, and rejecting the dialog must clear it again.
    EXPECT_TRUE(workspace().browse());
    auto* panel = qobject_cast<QFileDialog*>(window().folderPanel()->dialog());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
    panel->reject();
    EXPECT_FALSE(workspace().browse());
    EXPECT_EQ(analysed.size(), 1);
}

TEST_F(PageHeaderTest, ALandingsActionTakenByKeyLeavesTheRingOnTheFirstControlOfItsResult) {
    workspace().actions.analyze = [](const QString&) {};
    workspace().actions.runMaintenanceChecks = [] {};
    window().activateWindow();
    // QApplication::focusWidget() is null while none of the application's windows is active, so
    // the focus checks below need this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    for (const Page page : {Page::analyze, Page::optimize}) {
        SCOPED_TRACE(rawValue(page).toStdString());
        workspace().navigate(page);
        ASSERT_NE(landing(), nullptr);
        QPushButton* action = landing()->actionButton();
        // The button is reached by Tab because the ring marks focus that came by key. The limit of
        // 40 makes an unreachable button fail the check below instead of looping forever.
        for (int tabs = 0; tabs < 40 && QApplication::focusWidget() != action; ++tabs)
            QTest::keyClick(&window(), Qt::Key_Tab);
        ASSERT_EQ(Kestrin::focusRingTarget(), action);
        QTest::keyClick(action, Qt::Key_Space);
        // Only Analyze needs its result supplied here; Optimize leaves its landing as soon as the
        // action is taken.
        if (page == Page::analyze) {
            // The folder is mapped in the background, the landing showing
            // its progress meanwhile.
            workspace().busy.set(true);
            workspace().busy.set(false);
            workspace().analysis.set(DiskReport{});
        }
        ASSERT_NE(header(), nullptr);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // The pressed button went away with the landing, so the focus must have been handed to a
        // control of the new content, not to one elsewhere in the window.
        EXPECT_TRUE(window().currentArea()->isAncestorOf(focus));
        EXPECT_TRUE(focus->isVisible());
        EXPECT_EQ(Kestrin::focusRingTarget(), focus);
    }
}

TEST_F(PageHeaderTest, AFolderChosenInThePanelIsAnalysed) {
    QStringList analysed;
    workspace().actions.analyze = [&analysed](const QString& folder) { analysed.append(folder); };
    // The folder has to exist, as a QFileDialog in Directory mode does not accept a missing one.
    QDir().mkpath(home.file(QStringLiteral("Projects/site")));
    window();
    workspace().browse.set(true);
    auto* panel = qobject_cast<QFileDialog*>(window().folderPanel()->dialog());
    ASSERT_NE(panel, nullptr);
    // Qt's own dialog keeps the selection and acceptance inside the test process instead of
    // relying on the platform's panel.
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setDirectory(home.file(QStringLiteral("Projects")));
    panel->selectFile(home.file(QStringLiteral("Projects/site")));
    // QFileDialog declares accept() protected, while it is public in QDialog. The call is virtual,
    // so the file dialog's version still runs and reports the selected folder.
    static_cast<QDialog*>(panel)->accept();
    EXPECT_FALSE(workspace().browse());
    EXPECT_EQ(analysed, QStringList{home.file(QStringLiteral("Projects/site"))});
}

TEST_F(PageHeaderTest, ChoosingTasksShowsTheOptimizeTableAtOnce) {
    int checks = 0;
    workspace().actions.runMaintenanceChecks = [&checks, this] {
        // Checked inside the action: the page must already have switched to the table when the
        // checks start, not once they finish.
        EXPECT_TRUE(workspace().showingOptimization());
        ++checks;
    };
    window();
    workspace().navigate(Page::optimize);
    ASSERT_NE(landing(), nullptr);
    QTest::mouseClick(landing()->actionButton(), Qt::LeftButton);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(landing(), nullptr);
    EXPECT_NE(header(), nullptr);
}

TEST_F(PageHeaderTest, TheOptimizeLandingListsEachGroupWithItsTasks) {
    const std::optional<LandingContent> content = landingContent(workspace(), Page::optimize);
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(content->working, QStringLiteral("Working"));
    // Stops the test on a wrong count, since the lines below index rows up to 3.
    ASSERT_EQ(content->rows.size(), 4);
    EXPECT_EQ(content->rows[0].title, QStringLiteral("Previews & memory"));
    EXPECT_EQ(content->rows[0].detail,
              QStringLiteral("Refresh Quick Look previews. Reset thumbnail and icon caches. Free inactive memory. "
                             "Unmount unused disk images."));
    EXPECT_EQ(content->rows[2].title, QStringLiteral("Search & Open With"));
    EXPECT_EQ(content->rows[2].detail,
              QStringLiteral("Drop Spotlight rules for removed apps. Rebuild the Open With list."));
    // Counts the breaks between sentences; the last full stop has no space after it. Row 0 has
    // four sentences and three breaks, so eight breaks here mean nine sentences.
    EXPECT_EQ(content->rows[3].detail.count(QStringLiteral(". ")), 8);
    EXPECT_FALSE(landingContent(workspace(), Page::overview).has_value());
}

}  // namespace
