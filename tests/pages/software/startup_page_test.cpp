/*
 * Drives the Startup page in a window over property lists written to a fixture home and system
 * root. The constructor writes four items before a window exists, openStartup navigates to the
 * page and waits for the reading, and the tests then click, search, scroll or confirm and look at
 * the rows, the files and the status line. The list is read on the first visit and kept, so a file
 * added later shows up only after a refresh or a removal. Tests that remove an item install their
 * own process runner before the page opens, so launchctl is not started.
 */
#include "tests/pages/software/software_fixture.h"

#include "design/focus_ring.h"
#include "design/kestrin_text.h"
#include "pages/software/software_pages.h"
#include "pages/software/startup_page.h"
#include "pages/software/startup_row.h"
#include "platform/process.h"
#include "platform/trash.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/plist_writer.h"
#include "workspace/page_area.h"
#include "workspace/page_blocks.h"
#include "workspace/state_presentation.h"

#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <QThread>

#include <atomic>
#include <mutex>

#include <unistd.h>

namespace {

using softwaretest::SoftwareTest;

// Launch items on a fixture home and system root: two user agents (one of
// them running a program that is gone), a shared agent and a daemon that
// names no program.
class StartupPageTest : public SoftwareTest {
protected:
    // The four items cover the cases a row can show: a user agent whose absolute program path does
    // not exist, one with a program that does, a shared agent running a file inside the fixture,
    // and a daemon without a program.
    StartupPageTest() {
        program = home.root() + QStringLiteral("/bin/sync");
        testsupport::writeFile(program);
        writeJob(userAgent(QStringLiteral("com.example.updater")), QStringLiteral("com.example.updater"),
                 QStringLiteral("/Applications/Gone.app/Contents/MacOS/Gone"));
        writeJob(userAgent(QStringLiteral("org.example.shell")), QStringLiteral("org.example.shell"),
                 QStringLiteral("/bin/sh"));
        writeJob(system(QStringLiteral("/Library/LaunchAgents/com.vendor.sync.plist")), QStringLiteral("com.vendor.sync"),
                 program);
        writeJob(system(QStringLiteral("/Library/LaunchDaemons/net.example.daemon.plist")),
                 QStringLiteral("net.example.daemon"), std::nullopt);
    }
    // The runners installed by tests refer to those tests' local variables. Clearing here also
    // covers a test that an ASSERT ended early, so no later test calls into variables that are
    // gone.
    ~StartupPageTest() override { platform::testing::clearProcessRunner(); }

    QString userAgent(const QString& label) const {
        return home.file(QStringLiteral("Library/LaunchAgents/") + label + QStringLiteral(".plist"));
    }
    // Without a program the Program key is left out altogether, not written as an empty text; the
    // page then shows a dash in its place.
    static void writeJob(const QString& path, const QString& label, const std::optional<QString>& program) {
        platform::PlistValue job = program ? testsupport::plistDict({{QStringLiteral("Label"), platform::PlistValue{label}},
                                                                     {QStringLiteral("Program"), platform::PlistValue{*program}}})
                                           : testsupport::plistDict({{QStringLiteral("Label"), platform::PlistValue{label}}});
        testsupport::writeFile(path, testsupport::encodeXmlPlist(job));
    }

    // The window with the software pages, on the Startup page, its first
    // reading done.
    StartupPage* openStartup() {
        // The software pages must be in the catalog before it is moved into the window.
        PageCatalog catalog = PageCatalog::standard();
        addSoftwarePages(catalog);
        window(std::move(catalog));
        workspace().navigate(Page::startup);
        // EXPECT is used because ASSERT returns no value and so works only in void functions.
        // Callers assert that the returned page is not null instead.
        EXPECT_TRUE(waitUntilIdle());
        return page();
    }
    // Null until the window has an area for the Startup page. The helpers below use the result
    // unchecked, so a test must navigate to the page before calling them.
    StartupPage* page() {
        PageArea* area = window().pageArea(Page::startup);
        return area ? area->findChild<StartupPage*>() : nullptr;
    }
    // A hidden list counts as having no rows, even if it still holds row widgets from before.
    // Visibility is asked relative to the page, so it does not depend on the window being on
    // screen.
    QList<StartupRow*> rows() { return page()->list()->isVisibleTo(page()) ? page()->list()->visibleRows() : QList<StartupRow*>{}; }
    QStringList rowNames() {
        QStringList names;
        for (StartupRow* row : rows()) names << row->accessibleName();
        return names;
    }
    // Finds rows that exist at the moment: an item filtered out by the search or scrolled out of
    // view gives null although its record is still in the list.
    StartupRow* row(const QString& label) {
        for (StartupRow* r : rows()) {
            if (r->accessibleName() == label) return r;
        }
        return nullptr;
    }
    // The titles of the empty panels shown.
    QStringList emptyTitles() {
        QStringList titles;
        // A panel's object name is the same as its title, so the title serves to find it. A panel
        // that does not exist is treated like a hidden one.
        for (const QString& title : {QStringLiteral("Reading startup items…"), QStringLiteral("No matching startup items")}) {
            QWidget* panel = page()->findChild<QWidget*>(title);
            if (panel && panel->isVisibleTo(page())) titles << title;
        }
        return titles;
    }

    // Lies under the fixture's root, so its full path is known only when the test runs.
    QString program;
};

TEST_F(StartupPageTest, TheFirstVisitListsEveryItemWithItsFlagAndButtons) {
    ASSERT_NE(openStartup(), nullptr);
    // Sorted by label across all scopes: the shared agent and the daemon stand between the two
    // user agents.
    EXPECT_EQ(rowNames(), (QStringList{"com.example.updater", "com.vendor.sync", "net.example.daemon", "org.example.shell"}));
    EXPECT_TRUE(emptyTitles().isEmpty());

    // A null detail marks the row whose program path is known only at run time; its text is put
    // together in the loop. The daemon has no program and is not flagged, since naming none
    // differs from naming one that is gone.
    const struct {
        const char* label;
        bool flagged;
        bool trash;
        const char* detail;
    } cases[] = {
        {"com.example.updater", true, true, "User agent · /Applications/Gone.app/Contents/MacOS/Gone"},
        {"com.vendor.sync", false, false, nullptr},
        {"net.example.daemon", false, false, "System daemon · –"},
        {"org.example.shell", false, true, "User agent · /bin/sh"},
    };
    for (const auto& c : cases) {
        StartupRow* r = row(QString::fromUtf8(c.label));
        ASSERT_NE(r, nullptr) << c.label;
        EXPECT_EQ(r->missingFlag()->isVisibleTo(r), c.flagged) << c.label;
        EXPECT_TRUE(r->revealButton()->isVisibleTo(r)) << c.label;
        EXPECT_EQ(r->trashButton()->isVisibleTo(r), c.trash) << c.label;
        // Each row's buttons say which item they act on.
        EXPECT_EQ(r->revealButton()->accessibleName(), QStringLiteral("Reveal ") + QString::fromUtf8(c.label));
        EXPECT_EQ(r->trashButton()->accessibleName(), QStringLiteral("Move to Trash ") + QString::fromUtf8(c.label));
        const QString detail = c.detail ? QString::fromUtf8(c.detail) : QStringLiteral("Shared agent · ") + program;
        EXPECT_EQ(r->findChild<QWidget*>(QStringLiteral("startupDetail"))->accessibleName(), detail) << c.label;
    }

    // Reveal shows the property list itself.
    QStringList revealed;
    // Catches the path instead of opening a file manager. The function refers to a local list, so
    // it must be taken out again before the test ends.
    PageBlocksTesting::setRevealer([&revealed](const QString& path) { revealed << path; });
    QTest::mouseClick(row(QStringLiteral("com.vendor.sync"))->revealButton(), Qt::LeftButton);
    PageBlocksTesting::setRevealer(nullptr);
    EXPECT_EQ(revealed, QStringList{system(QStringLiteral("/Library/LaunchAgents/com.vendor.sync.plist"))});

    // A job disables Move to Trash, and nothing else.
    workspace().busy.set(true);
    // No events are run between the change of busy and these checks, so the button has to follow
    // the property at once.
    EXPECT_FALSE(row(QStringLiteral("org.example.shell"))->trashButton()->isEnabled());
    EXPECT_TRUE(row(QStringLiteral("org.example.shell"))->revealButton()->isEnabled());
    workspace().busy.set(false);
    EXPECT_TRUE(row(QStringLiteral("org.example.shell"))->trashButton()->isEnabled());
}

TEST_F(StartupPageTest, TheSearchNarrowsTheRowsAndSaysWhenNothingMatches) {
    ASSERT_NE(openStartup(), nullptr);
    Workspace& ws = workspace();
    ws.search.set(QStringLiteral("UPDATE"));
    EXPECT_EQ(rowNames(), QStringList{"com.example.updater"});
    // "agent" occurs in the scopes and folder names but in none of the four labels, so the page
    // must show its no-match panel, not the rows of the three agents.
    ws.search.set(QStringLiteral("agent"));
    EXPECT_TRUE(rowNames().isEmpty());
    EXPECT_EQ(emptyTitles(), QStringList{"No matching startup items"});
    ws.search.set(QString());
    EXPECT_EQ(rowNames().size(), 4);
}

TEST_F(StartupPageTest, RowsAreMadeForTheVisibleRangeOnlyAndFollowTheScroll) {
    ASSERT_NE(openStartup(), nullptr);
    QList<StartupRecord> many;
    for (int i = 0; i < 500; ++i) {
        // Padding to three digits, as in "agent007", makes the order by name the same as the order
        // by number, so agent000 is first and agent499 last.
        const QString label = QStringLiteral("com.example.agent%1").arg(i, 3, 10, QLatin1Char('0'));
        many.append({QStringLiteral("/l/") + label + QStringLiteral(".plist"), label, QStringLiteral("Shared agent"),
                     QStringLiteral("–")});
    }
    // Sets the records directly in the workspace, so no files are needed for 500 items.
    workspace().startup.set(many);
    QApplication::processEvents();
    // At least one row and fewer than 30 must exist for the 500 records; one widget per record
    // would fail here.
    const qsizetype made = rows().size();
    EXPECT_GT(made, 0);
    EXPECT_LT(made, 30);
    EXPECT_EQ(rowNames().value(0), QStringLiteral("com.example.agent000"));

    QScrollArea* area = nullptr;
    // Climbs from the page through its parents and stops at the nearest scroll area, or leaves
    // area null when there is none.
    for (QWidget* up = page(); up && !area; up = up->parentWidget()) area = qobject_cast<QScrollArea*>(up);
    ASSERT_NE(area, nullptr);
    // The page grows through layout requests that arrive as events.
    ASSERT_TRUE(QTest::qWaitFor([area] { return area->verticalScrollBar()->maximum() > 0; }, 2000));
    // The rows for the new range are made once the scroll has been handled, so events are run
    // before looking at them.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_EQ(rowNames().last(), QStringLiteral("com.example.agent499"));
    EXPECT_LT(rows().size(), 30);
    // Positions are turned into viewport coordinates, so a row left behind from the top of the
    // list, or made too far ahead, fails even if the number of rows is small.
    for (StartupRow* r : rows()) {
        const QRect shown(r->mapTo(area->viewport(), QPoint(0, 0)), r->size());
        EXPECT_TRUE(shown.intersects(area->viewport()->rect())) << r->accessibleName().toStdString();
    }
}

TEST_F(StartupPageTest, AVisitDuringAJobReadsTheListWhenTheJobEndsAndOnlyOnce) {
    PageCatalog catalog = PageCatalog::standard();
    addSoftwarePages(catalog);
    window(std::move(catalog));
    Workspace& ws = workspace();
    // Atomic because the job reads it on another thread while the test sets it. The job cannot end
    // before then, which guarantees that the visit below falls within it.
    std::atomic<bool> release = false;
    ws.doWork(
        [&release] {
            while (!release) QThread::msleep(5);
            return 0;
        },
        [](int) {});
    ws.navigate(Page::startup);
    // The page says it is reading even though the reading itself has to wait for the running job.
    EXPECT_EQ(emptyTitles(), QStringList{"Reading startup items…"});
    EXPECT_TRUE(rowNames().isEmpty());
    release = true;
    ASSERT_TRUE(waitUntilIdle());
    // The first wait may end with the job alone; the second covers the reading that starts after
    // it.
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(rowNames().size(), 4);

    // Leaving and coming back does not read again; Refresh does.
    writeJob(userAgent(QStringLiteral("com.example.late")), QStringLiteral("com.example.late"), QStringLiteral("/bin/sh"));
    ws.navigate(Page::apps);
    ASSERT_TRUE(waitUntilIdle());
    ws.navigate(Page::startup);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(rowNames().size(), 4);
    actions().refresh();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(rowNames().size(), 5);
}

TEST_F(StartupPageTest, ConfirmedRemovalUnloadsTrashesAndReloadsWithoutALog) {
    std::mutex lock;
    QStringList calls;
    // Notes the command line and starts no process. The lock is there because the runner may be
    // called from a worker thread.
    platform::testing::setProcessRunner([&](const platform::ProcessRequest& request) {
        const std::lock_guard<std::mutex> guard(lock);
        calls << request.program + u' ' + request.arguments.join(u' ');
        return platform::ProcessResult{{}, 0, std::nullopt, false};
    });
    ASSERT_NE(openStartup(), nullptr);
    Workspace& ws = workspace();
    const QString plist = userAgent(QStringLiteral("com.example.updater"));

    // The click only asks: the question sits in pending, and nothing is unloaded or moved until it
    // is confirmed.
    QTest::mouseClick(row(QStringLiteral("com.example.updater"))->trashButton(), Qt::LeftButton);
    ASSERT_TRUE(ws.pending().has_value());
    EXPECT_EQ(ws.pending()->title, QStringLiteral("Move com.example.updater to Trash?"));
    EXPECT_EQ(ws.pending()->message, QStringLiteral("The launch agent is unloaded and its file moves to Trash. "
                                                    "The app it belongs to may add it again."));
    EXPECT_EQ(ws.pending()->actionTitle, QStringLiteral("Move to Trash"));
    // Cancelling changes nothing.
    ws.pending.set(std::nullopt);
    // Gives a removal that was wrongly started a moment to show itself before the checks.
    QTest::qWait(20);
    EXPECT_TRUE(QFileInfo::exists(plist));
    // The runner was in place before the page opened, so this also shows that reading the list
    // runs no process.
    EXPECT_TRUE(calls.isEmpty());

    // Cancelling dropped the question, so the button must be clicked again before there is
    // anything to confirm.
    QTest::mouseClick(row(QStringLiteral("com.example.updater"))->trashButton(), Qt::LeftButton);
    confirm();
    ASSERT_TRUE(waitUntilIdle());
    // One wait for the removal and one for the reading of the list that follows it.
    ASSERT_TRUE(waitUntilIdle());
    // Checked after the list was read again, which must not replace the message about the move.
    EXPECT_EQ(ws.statusLine(), QStringLiteral("Moved com.example.updater to Trash."));
    EXPECT_EQ(rowNames(), (QStringList{"com.vendor.sync", "net.example.daemon", "org.example.shell"}));
    EXPECT_FALSE(QFileInfo::exists(plist));
    EXPECT_TRUE(QFileInfo::exists(trashed(QStringLiteral("com.example.updater.plist"))));
    EXPECT_TRUE(hasTrashInfo(QStringLiteral("com.example.updater.plist")));
    EXPECT_TRUE(ws.loadedStartup());
    EXPECT_TRUE(logLines().isEmpty());
    const std::lock_guard<std::mutex> guard(lock);
    // Exactly one process for the whole test, the unloading of the agent from the user's own
    // session. For user id 501 the text begins "/bin/launchctl bootout gui/501 " and ends with the
    // path the file had before it was moved.
    EXPECT_EQ(calls, QStringList{QStringLiteral("/bin/launchctl bootout gui/%1 %2").arg(::getuid()).arg(plist)});
}

// Escape on the confirmation that Space opened leaves the keyboard where it
// was: on "Move to Trash", with its ring.
TEST_F(StartupPageTest, EscapeOnTheConfirmationGivesTheRingBackToMoveToTrash) {
    ASSERT_NE(openStartup(), nullptr);
    // A widget has keyboard focus only while its window is active, so the focus checks below would
    // fail without this.
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    StartupRow* updater = row(QStringLiteral("com.example.updater"));
    ASSERT_NE(updater, nullptr);
    // The code sets only the starting point; Tab then makes the move to the button under test, so
    // the ring comes from real keyboard use.
    updater->revealButton()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(updater->revealButton(), Qt::Key_Tab);
    // This pointer is compared again at the end, so the row must survive the question: a row made
    // anew would have another button.
    QWidget* trash = updater->trashButton();
    ASSERT_TRUE(trash->hasFocus());
    ASSERT_EQ(Kestrin::focusRingTarget(), trash);

    QTest::keyClick(trash, Qt::Key_Space);
    QDialog* alert = window().alert()->dialog();
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([alert] { return QApplication::activeWindow() == alert; }));
    // The dialog is the active window by now, so the focused widget that gets the key belongs to
    // it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(window().alert()->dialog(), nullptr);
    // The window system gives the window back its activation.
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &window(); }));
    // Escape must also drop the question, not just close the dialog, or the removal would still be
    // waiting for an answer.
    EXPECT_FALSE(workspace().pending().has_value());
    EXPECT_EQ(QApplication::focusWidget(), trash);
    EXPECT_EQ(Kestrin::focusRingTarget(), trash);
}

TEST_F(StartupPageTest, AFailedMoveShowsTheErrorAndTheUnloadedAgentStaysListed) {
    std::atomic<int> unloads = 0;
    platform::testing::setProcessRunner([&](const platform::ProcessRequest& request) {
        // value(0) gives an empty text when there are no arguments, where at(0) would be out of
        // range.
        if (request.arguments.value(0) == QStringLiteral("bootout")) ++unloads;
        return platform::ProcessResult{{}, 0, std::nullopt, false};
    });
    ASSERT_NE(openStartup(), nullptr);
    Workspace& ws = workspace();
    // A file where the trash's folder would be: no move can succeed.
    const QString dataHome = home.file(QStringLiteral("blocked"));
    testsupport::writeFile(dataHome);
    // Set after the page has opened but before the click, so the listing is normal and just the
    // move fails.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    const QString probe = home.file(QStringLiteral("probe"));
    testsupport::writeFile(probe);
    // Moving a probe file fails for the same reason as the agent will, which yields the expected
    // message without writing its wording into the test. The check for an empty error also proves
    // that the trash is really blocked.
    const QString expected = platform::moveToTrash(probe).error;
    ASSERT_FALSE(expected.isEmpty());

    ws.search.set(QStringLiteral("shell"));
    QTest::mouseClick(row(QStringLiteral("org.example.shell"))->trashButton(), Qt::LeftButton);
    confirm();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(ws.statusLine(), expected);
    // The agent is unloaded before its file is moved, so the unloading has happened although the
    // move failed.
    EXPECT_EQ(unloads, 1);
    EXPECT_TRUE(QFileInfo::exists(userAgent(QStringLiteral("org.example.shell"))));
    // All four records remain, and the search for "shell" still holds, so a single row is shown.
    EXPECT_EQ(ws.startup().size(), 4);
    EXPECT_EQ(rowNames(), QStringList{"org.example.shell"});
}

}  // namespace
