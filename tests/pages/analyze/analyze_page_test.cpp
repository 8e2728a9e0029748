/*
 * Shows the real workspace window with the Analyze views and checks what a user would see, press
 * and reach from the keyboard. Data arrive in two ways: a scan of fixture files started through
 * the workspace's actions, or a report put into the workspace by hand where real files would be
 * slow or are not needed. The page follows the workspace, and pending events are processed before
 * most checks so that layout and rows have settled. Controls are mostly found by accessible name,
 * so a changed name breaks the tests that press that control. List rows are widgets bound to new
 * entries as the list scrolls, so a row must not be taken to keep its entry.
 */
#include "pages/analyze/ai_tools_page.h"
#include "pages/analyze/analysis_row.h"
#include "pages/analyze/analyze_actions.h"
#include "pages/analyze/analyze_page.h"
#include "pages/analyze/analyze_views.h"
#include "pages/analyze/disk_map.h"
#include "workspace/lazy_rows.h"

#include "design/focus_ring.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"
#include "design/selection_button.h"
#include "platform/file_identity.h"
#include "tests/design/design_test_support.h"
#include "tests/support/fixture_tree.h"
#include "tests/workspace/shell_test_support.h"
#include "workspace/disclosure.h"
#include "workspace/page_area.h"
#include "workspace/state_presentation.h"
#include "workspace/workspace_state.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using shelltest::find;

class AnalyzePageTest : public shelltest::ShellTest {
protected:
    // Must be called before the other helpers are used: it builds the window they search and
    // connects the actions they start.
    WorkspaceWindow& show(Page page) {
        PageCatalog catalog = PageCatalog::standard();
        // The views go into the catalogue before it is handed to the window, because it is moved
        // away there and cannot be added to afterwards.
        addAnalyzeViews(catalog);
        // The result is dropped because the call is made for its effect: analyze() below goes
        // through workspace().actions, which has to be filled by then.
        AnalyzeActions::of(workspace());
        WorkspaceWindow& shown = window(std::move(catalog));
        workspace().navigate(page);
        QCoreApplication::processEvents();
        return shown;
    }

    void analyze(const QString& folder) {
        // Goes through the action held by the workspace, not the class behind it. The wait covers
        // the scan, and the events processed after it let the page take in the result.
        workspace().actions.analyze(folder);
        ASSERT_TRUE(waitUntilIdle());
        QCoreApplication::processEvents();
    }

    // The one visible button named `name`, or none.
    QAbstractButton* button(const QString& name) {
        QAbstractButton* found = nullptr;
        // Searches the whole window and skips hidden buttons, so a control of a view that is not
        // showing cannot be found by mistake.
        for (QAbstractButton* candidate : window().findChildren<QAbstractButton*>()) {
            if (candidate->isVisible() && candidate->accessibleName() == name) {
                // A second match fails the test but does not end the search; the last one found is
                // returned.
                EXPECT_EQ(found, nullptr) << "two buttons named " << name.toStdString();
                found = candidate;
            }
        }
        return found;
    }

    void fixture() {
        // The sizes give a fixed order of a, b.bin and .hidden. The dotted file is the one that
        // may be shown but not chosen or moved.
        testsupport::writeAllocatedFile(home.file(QStringLiteral("Documents/a/x")), 3000000);
        testsupport::writeAllocatedFile(home.file(QStringLiteral("Documents/b.bin")), 1000000);
        testsupport::writeFile(home.file(QStringLiteral("Documents/.hidden")), "h");
    }

    void save(const char* name) {
        QTest::qWait(50);
        // Pictures are saved when the variable names a folder; without it nothing is written,
        // though the short wait still takes place.
        if (const QByteArray folder = qgetenv("ANALYZE_SHOTS"); !folder.isEmpty())
            window().grab().save(QString::fromLocal8Bit(folder) + u'/' + QLatin1String(name) + QStringLiteral(".png"));
    }
};

TEST_F(AnalyzePageTest, ShowsTheFolderAsMapAndListAndFollowsTheSelection) {
    fixture();
    show(Page::analyze);
    analyze(home.file(QStringLiteral("Documents")));
    auto* page = window().findChild<AnalyzePage*>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(find<QLabel>(page, QStringLiteral("folderPath"))->accessibleName(), home.file(QStringLiteral("Documents")));

    QStringList tiles;
    for (QAbstractButton* tile : page->map()->tileButtons()) tiles << tile->accessibleName();
    // Tiles run from large to small. The hidden file holds a single byte but is shown as 4 KB, as
    // sizes count the space taken on disk.
    EXPECT_EQ(tiles, (QStringList{QStringLiteral("a, 3 MB"), QStringLiteral("b.bin, 1 MB"), QStringLiteral(".hidden, 4 KB")}));

    ASSERT_NE(button(QStringLiteral("Select .hidden")), nullptr);
    // The box of an entry that may not be moved is present but shut, so the row still tells that a
    // choice exists for others.
    EXPECT_FALSE(button(QStringLiteral("Select .hidden"))->isEnabled());
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("selection"))->isVisible());
    button(QStringLiteral("Select a"))->click();
    button(QStringLiteral("Select b.bin"))->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("selection"))->isVisible());
    // The sum of the two chosen entries: 3 MB + 1 MB.
    EXPECT_EQ(find<QLabel>(page, QStringLiteral("selectionSummary"))->text(), QStringLiteral("2 selected · 4 MB"));
    EXPECT_TRUE(static_cast<SelectionButton*>(button(QStringLiteral("Select a")))->state() == SelectionState::checked);

    // The menus offer only what the entry allows.
    auto menuOf = [this](const QString& name) {
        QStringList items;
        for (QAction* action : static_cast<QToolButton*>(button(QStringLiteral("Actions for ") + name))->menu()->actions())
            items << action->text();
        return items;
    };
    EXPECT_EQ(menuOf(QStringLiteral("a")), (QStringList{QStringLiteral("Reveal in Finder"), QStringLiteral("Move to Trash")}));
    EXPECT_EQ(menuOf(QStringLiteral(".hidden")), QStringList{QStringLiteral("Reveal in Finder")});
    save("analyze-documents");

    button(QStringLiteral("List"))->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(workspace().showAnalysisMap());
    EXPECT_FALSE(page->map()->isVisible());
    EXPECT_TRUE(page->list()->isVisible());

    // A folder row opens the folder; the selection survives it.
    button(QStringLiteral("a"))->click();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(workspace().folder(), home.file(QStringLiteral("Documents/a")));
    // Both ticks belong to the folder just left; opening a folder inside it must not drop them,
    // although the list no longer shows them.
    EXPECT_EQ(workspace().analysisSelection().size(), 2);
}

TEST_F(AnalyzePageTest, NamesThatWouldReorderThemselvesAreWrittenOut) {
    // "dir" U+202E "fdp.exe" would read "direxe.pdf".
    const QString folder = home.file(QStringLiteral("Documents/dir\u202Efdp.exe"));
    testsupport::writeAllocatedFile(folder + QStringLiteral("/rtl\u202Egpj.deb"), 1000000);
    show(Page::analyze);
    analyze(home.file(QStringLiteral("Documents")));
    auto* page = window().findChild<AnalyzePage*>();
    ASSERT_NE(page, nullptr);
    // The folder's row and everything in it speak the name as written.
    EXPECT_NE(button(QStringLiteral("Select dir\\u202efdp.exe")), nullptr);
    EXPECT_NE(button(QStringLiteral("Actions for dir\\u202efdp.exe")), nullptr);
    // Looks at all widgets of the page and not at a chosen few, so a newly added one that speaks
    // the raw name is caught too.
    for (QWidget* widget : page->findChildren<QWidget*>())
        EXPECT_FALSE(widget->accessibleName().contains(QChar(0x202E))) << widget->metaObject()->className();

    analyze(folder);
    auto* path = find<QLabel>(page, QStringLiteral("folderPath"));
    const QString written = home.file(QStringLiteral("Documents/dir\\u202efdp.exe"));
    EXPECT_EQ(path->accessibleName(), written);
    EXPECT_FALSE(path->text().contains(QChar(0x202E))) << path->text().toStdString();
    ASSERT_EQ(page->map()->tileButtons().size(), 1);
    // The file inside has such a character as well, which shows that tooltips of the map are
    // written out and not just the folder's path.
    EXPECT_EQ(page->map()->tileButtons().first()->toolTip(), QStringLiteral("rtl\\u202egpj.deb · 1 MB"));

    // The folder's own sheet, as its row's "About This Folder" opens it.
    DiskEntry entry;
    entry.url = folder;
    entry.name = QStringLiteral("dir\u202Efdp.exe");
    workspace().analysisNote.set(entry);
    // Setting the note above is enough to make the sheet; the dialog is read with no events
    // processed in between.
    QDialog* sheet = window().folderNoteSheet()->dialog();
    ASSERT_NE(sheet, nullptr);
    QStringList texts;
    for (KestrinText* text : sheet->findChildren<KestrinText*>()) texts << text->text();
    for (QLabel* label : sheet->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("dir\\u202efdp.exe"))) << texts.join(u'|').toStdString();
    // The sheet shortens the home folder to "~" and writes out the rest of the path.
    EXPECT_TRUE(texts.contains(QStringLiteral("~/Documents/dir\\u202efdp.exe"))) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.join(QString()).contains(QChar(0x202E)));
}

TEST_F(AnalyzePageTest, TheFolderSheetKeepsItsPaddingAtItsWidthInsideAnEdge) {
    show(Page::analyze);
    DiskEntry entry;
    entry.url = home.file(QStringLiteral("Library"));
    entry.name = QStringLiteral("Library");
    workspace().analysisNote.set(entry);
    QDialog* sheet = window().folderNoteSheet()->dialog();
    ASSERT_NE(sheet, nullptr);
    // Positions are read after the sheet is on screen, when its layout has its final size.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_EQ(sheet->width(), 480);
    auto* path = find<QLabel>(sheet, QStringLiteral("displayPath"));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->mapTo(sheet, QPoint(0, 0)).x(), 22);
    QPushButton* done = sheet->findChild<QPushButton*>();
    ASSERT_NE(done, nullptr);
    // Measures from the lower right corner of the button to the edges of the sheet: at a width of
    // 480 its right side must be at 458 to leave 22, the same as the space left of the path.
    EXPECT_EQ(sheet->width() - done->mapTo(sheet, QPoint(done->width(), done->height())).x(), 22);
    EXPECT_EQ(sheet->height() - done->mapTo(sheet, QPoint(done->width(), done->height())).y(), 22);
    // The comparison uses the line colour of the light scheme, so it holds for a sheet drawn in
    // the light appearance.
    EXPECT_EQ(designtest::edgeFaults(sheet->grab().toImage(), Kestrin::rule(Kestrin::Scheme::light)), 0);
}

TEST_F(AnalyzePageTest, AnEmptyFolderShowsNeitherMapNorList) {
    testsupport::makeFolder(home.file(QStringLiteral("empty")));
    show(Page::analyze);
    analyze(home.file(QStringLiteral("empty")));
    auto* page = window().findChild<AnalyzePage*>();
    ASSERT_NE(page, nullptr);
    // An empty folder gets a message in place of the map and the list, found here by its name.
    EXPECT_NE(find<QWidget>(page, QStringLiteral("No measured entries")), nullptr);
    EXPECT_FALSE(page->map()->isVisible());
    EXPECT_FALSE(page->list()->isVisible());
}

TEST_F(AnalyzePageTest, ParentFolderStopsAtTheRoot) {
    show(Page::analyze);
    // The state a successful analysis of "/" leaves, without walking the machine.
    workspace().folder.set(QStringLiteral("/Users"));
    // The report is empty, which shows that the Parent folder button depends on the path and not
    // on what was found.
    workspace().analysis.set(DiskReport{});
    QCoreApplication::processEvents();
    EXPECT_TRUE(button(QStringLiteral("Parent folder"))->isEnabled());
    workspace().folder.set(QStringLiteral("/"));
    // Read with no events in between: the button has to follow the folder at once, or it could be
    // pressed at the root, which has no parent.
    EXPECT_FALSE(button(QStringLiteral("Parent folder"))->isEnabled());
}

// The Overview panel, made again whenever it changes, takes Tab where it
// lies on the page: after the toolbar, before the map and the list.
TEST_F(AnalyzePageTest, TheOverviewTakesTabBetweenTheToolbarAndTheList) {
    fixture();
    show(Page::analyze);
    analyze(home.file(QStringLiteral("Documents")));
    window().activateWindow();
    // Without an active window there is no focus widget, and the key presses below would have no
    // target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    // Shown, then made again.
    for (int shown = 0; shown < 2; ++shown) {
        // The second round makes the panel again. Qt puts new widgets at the end of the window's
        // tab order, so a panel that is not placed there anew would be reached after the list, and
        // just the second round would show it.
        AnalyzeActions::of(workspace()).loadOverview(false);
        ASSERT_TRUE(waitUntilIdle());
        QCoreApplication::processEvents();
        // Looked up in each round, so the test does not depend on a button surviving the update.
        QAbstractButton* scan = button(QStringLiteral("Scan folder"));
        scan->setFocus(Qt::TabFocusReason);
        QStringList order;
        for (int i = 0; i < 2; ++i) {
            // The key goes to whichever widget has the focus at that moment, so two presses walk
            // two steps on from Scan folder.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order.append(QApplication::focusWidget()->accessibleName());
        }
        EXPECT_EQ(order, (QStringList{QStringLiteral("Hide"), QStringLiteral("Home")}));
    }
}

// "Hide" and the Overview rows go with the panel, which is made again when
// the page's busy state changes. "Hide" pressed from the keyboard hands the
// focus and its ring to the first row of the list below; a row pressed from
// the keyboard (which starts a scan, during which the list's rows are shut)
// hands them to a control of the page, never to the page or a container.
TEST_F(AnalyzePageTest, SpaceOnHideOrAnOverviewRowHandsTheFocusToTheNextControl) {
    fixture();
    show(Page::analyze);
    analyze(home.file(QStringLiteral("Documents")));
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    auto* page = window().currentArea()->findChild<ScrollingPage*>();
    ASSERT_NE(page, nullptr);
    auto* analyzePage = page->findChild<AnalyzePage*>();
    ASSERT_NE(analyzePage, nullptr);
    for (const QString& name : {QStringLiteral("Hide"), QStringLiteral("Home")}) {
        SCOPED_TRACE(name.toStdString());
        // Loaded again for each name, because the round for Hide has taken the panel away.
        AnalyzeActions::of(workspace()).loadOverview(false);
        ASSERT_TRUE(waitUntilIdle());
        QCoreApplication::processEvents();
        QAbstractButton* pressed = button(name);
        ASSERT_NE(pressed, nullptr);
        pressed->setFocus(Qt::TabFocusReason);
        // One step back and one forward bring the focus to the button by key. The focus ring
        // belongs to keyboard use, and the next check makes sure that it is on this button before
        // Space is pressed.
        QTest::keyClick(pressed, Qt::Key_Backtab);
        QTest::keyClick(window().focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(Kestrin::focusRingTarget(), pressed);
        // Pressing Space may destroy the button together with its panel, so `pressed` is not used
        // after this point.
        QTest::keyClick(pressed, Qt::Key_Space);
        // Read before waiting for idle, to catch the moment when the old panel has gone and, for
        // Home, the scan has just begun.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // Hide has one right target, the first row of the list. For Home any button of the page
        // will do, because the rows are shut during the scan.
        if (name == QStringLiteral("Hide")) {
            const auto& rows = analyzePage->list()->rows();
            ASSERT_FALSE(rows.empty());
            EXPECT_TRUE(rows.begin()->second->isAncestorOf(focus)) << focus->accessibleName().toStdString();
        }
        EXPECT_TRUE(page->isAncestorOf(focus)) << focus->metaObject()->className();
        EXPECT_NE(qobject_cast<QAbstractButton*>(focus), nullptr) << focus->metaObject()->className();
        EXPECT_EQ(Kestrin::focusRingTarget(), focus);
        // When the scan ends the page is brought up to date once more. The focus may move then,
        // but it must stay on something inside the page and not fall back to the scroll area.
        ASSERT_TRUE(waitUntilIdle());
        QCoreApplication::processEvents();
        focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(page->isAncestorOf(focus)) << focus->metaObject()->className();
        EXPECT_FALSE(qobject_cast<QAbstractScrollArea*>(focus));
    }
}

// "Hide" stands apart from the caption before it: its ring, from the
// keyboard, changes no pixel of the caption's letters nor of its own, in
// either appearance.
TEST_F(AnalyzePageTest, TheRingOfHideCoversNoLetter) {
    fixture();
    show(Page::analyze);
    analyze(home.file(QStringLiteral("Documents")));
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    AnalyzeActions::of(workspace()).loadOverview(false);
    ASSERT_TRUE(waitUntilIdle());
    QCoreApplication::processEvents();
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(rawValue(appearance).toStdString());
        workspace().appearance.set(appearance);
        QCoreApplication::processEvents();
        // Fetched again for each appearance, since the panel may have been made anew by the
        // change.
        QAbstractButton* hide = button(QStringLiteral("Hide"));
        ASSERT_NE(hide, nullptr);
        KestrinText* caption = nullptr;
        // The caption is found by its text, so a change of wording has to be made here too.
        for (KestrinText* text : window().findChildren<KestrinText*>())
            if (text->text() == QStringLiteral("Sizes are cached for 7 days")) caption = text;
        ASSERT_NE(caption, nullptr);
        // The caption and the button, with room around them for the ring.
        const QRect both = QRect(caption->mapTo(&window(), QPoint(0, 0)), caption->size())
                               .united(QRect(hide->mapTo(&window(), QPoint(0, 0)), hide->size()))
                               .adjusted(-8, -8, 8, 8);
        // Both pictures cover the same area in the same pixel format, so they can be compared
        // point by point. The short wait lets the ring be drawn.
        const auto shot = [&] {
            QTest::qWait(20);
            return window().grab(both).toImage().convertToFormat(QImage::Format_RGB32);
        };
        // Scan folder comes just before Hide in the tab order, so a single Tab brings the ring to
        // Hide, and the first picture shows the same place without it.
        button(QStringLiteral("Scan folder"))->setFocus(Qt::OtherFocusReason);
        const QImage without = shot();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(hide->hasFocus());
        const QImage with = shot();
        const Kestrin::Scheme scheme = *preferredScheme(appearance);
        // The colours a ring may cover: the background, the panel and its lines. They differ
        // between the appearances, so they are taken for the scheme in use.
        const QList<QColor> plain = {Kestrin::canvas(scheme), Kestrin::surface(scheme), Kestrin::rule(scheme)};
        const designtest::MarkCover ring = designtest::markCover(without, with, plain);
        // Without this check a ring that is never drawn would pass, as it covers no letters
        // either.
        EXPECT_GT(ring.changed, 0) << "no ring";
        EXPECT_EQ(ring.covered, 0) << "pixels of letters under the ring";
    }
}

// The metadata index that finds large files does not exist here, so the
// block is shown with files put in place by hand.
TEST_F(AnalyzePageTest, LargeFilesOpenFromACollapsedBlock) {
    fixture();
    show(Page::analyze);
    analyze(home.file(QStringLiteral("Documents")));
    auto* page = window().findChild<AnalyzePage*>();
    ASSERT_NE(page, nullptr);
    // With no large files known the block stays out of sight altogether, not merely closed.
    EXPECT_FALSE(page->largeFiles()->isVisible());

    DiskEntry movable = workspace().analysis()->entries.value(1);  // b.bin
    ASSERT_EQ(movable.name, QStringLiteral("b.bin"));
    // The copy keeps the size and identity of b.bin, so its path and name are what deny it a move
    // button.
    DiskEntry kept = movable;
    kept.url = home.file(QStringLiteral("Documents/.hidden"));
    kept.name = QStringLiteral(".hidden");
    workspace().largeFiles.set({movable, kept});
    QCoreApplication::processEvents();
    ASSERT_TRUE(page->largeFiles()->isVisible());
    EXPECT_EQ(page->largeFiles()->title(), QStringLiteral("Large files · 2"));
    EXPECT_FALSE(page->largeFiles()->isExpanded());

    page->largeFiles()->setExpanded(true);
    QCoreApplication::processEvents();
    QWidget* rows = page->largeFiles()->content();
    ASSERT_NE(rows, nullptr);
    int trashButtons = 0;
    for (QAbstractButton* b : rows->findChildren<QAbstractButton*>())
        trashButtons += b->text() == QStringLiteral("Move to Trash");
    EXPECT_EQ(trashButtons, 1);  // .hidden may not go

    // A job keeps the reveal on and the move off, and the block stays open.
    workspace().busy.set(true);
    // Going busy may build the rows again, so the content is fetched anew below instead of using
    // `rows`.
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->largeFiles()->isExpanded());
    for (QAbstractButton* b : page->largeFiles()->content()->findChildren<QAbstractButton*>())
        EXPECT_EQ(b->isEnabled(), b->text() != QStringLiteral("Move to Trash")) << b->accessibleName().toStdString();
    workspace().busy.set(false);
}

// Each "Move to Trash" of the large files names its file as the row shows
// it; a name that two files share takes the folder under it as well.
TEST_F(AnalyzePageTest, EachLargeFileMoveButtonNamesItsFile) {
    fixture();
    // Gives two files the name b.bin in different folders; it is a real file because its identity
    // is read below.
    testsupport::writeAllocatedFile(home.file(QStringLiteral("Documents/a/b.bin")), 2000000);
    show(Page::analyze);
    analyze(home.file(QStringLiteral("Documents")));
    auto* page = window().findChild<AnalyzePage*>();
    ASSERT_NE(page, nullptr);
    // Builds an entry as a search for large files would: `group` holds the folder, which supplies
    // the second part of the name when two files share one.
    const auto file = [this](const QString& folder, const QString& name) {
        DiskEntry entry;
        entry.url = home.file(folder + u'/' + name);
        entry.name = name;
        entry.group = home.file(folder);
        entry.bytes = 1000000;
        // Read from disk, so the file has to exist before this is called.
        entry.identity = FileIdentity::read(entry.url);
        return entry;
    };
    workspace().largeFiles.set({file(QStringLiteral("Documents/a"), QStringLiteral("x")),
                                file(QStringLiteral("Documents"), QStringLiteral("b.bin")),
                                file(QStringLiteral("Documents/a"), QStringLiteral("b.bin"))});
    QCoreApplication::processEvents();
    page->largeFiles()->setExpanded(true);
    QCoreApplication::processEvents();
    QStringList names;
    for (QAbstractButton* b : page->largeFiles()->content()->findChildren<QAbstractButton*>())
        if (b->text() == QStringLiteral("Move to Trash")) names.append(b->accessibleName());
    const QString shared = QStringLiteral("Move to Trash b.bin · ");
    // The names follow the order of the rows. x occurs once and stands alone; the two b.bin each
    // get their folder, so someone who hears just the button can tell them apart.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Move to Trash x"), shared + home.file(QStringLiteral("Documents")),
                                  shared + home.file(QStringLiteral("Documents/a"))}));
}

TEST_F(AnalyzePageTest, ALongListMakesOnlyTheRowsInView) {
    show(Page::analyze);
    DiskReport report;
    for (int i = 0; i < 5000; ++i) {
        DiskEntry entry;
        entry.url = home.file(QStringLiteral("Documents/f%1").arg(i));
        entry.name = QStringLiteral("f%1").arg(i);
        // Sizes fall from 5,000 to 1, so the entries are in order of size as they are built and
        // position i shows file f followed by i.
        entry.bytes = 5000 - i;
        report.entries.append(entry);
    }
    workspace().analysis.set(report);
    QCoreApplication::processEvents();
    auto* page = window().findChild<AnalyzePage*>();
    ASSERT_NE(page, nullptr);
    EXPECT_GT(page->list()->rows().size(), 0u);
    // The bound leaves room for taller windows yet is far below 5,000, which would be reached if
    // each entry got its own widget.
    EXPECT_LT(page->list()->rows().size(), 40u);
    // Rows are kept by position in ascending order, so the first key is the top row made and the
    // last key the bottom one.
    EXPECT_EQ(page->list()->rows().begin()->first, 0);

    auto* scroll = find<QScrollArea>(&window(), QStringLiteral("scrollingPage"));
    ASSERT_NE(scroll, nullptr);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_LT(page->list()->rows().size(), 40u);
    // At the end of the scroll range the very last entry must have a row, which shows that the
    // list reserves height for all entries and not just for those made.
    EXPECT_EQ(page->list()->rows().rbegin()->first, 4999);
    ASSERT_NE(button(QStringLiteral("Select f4999")), nullptr);
}

// Rows leave the view and come back bound to other entries: each must then
// carry its new entry's names, kind and state, not the ones it had.
TEST_F(AnalyzePageTest, RowsReusedAsTheListScrollsTakeTheirNewEntry) {
    show(Page::analyze);
    constexpr int count = 3000;
    DiskReport report;
    for (int i = 0; i < count; ++i) {
        DiskEntry entry;
        entry.url = home.file(QStringLiteral("Documents/f%1").arg(i));
        entry.name = QStringLiteral("f%1").arg(i);
        entry.bytes = count - i;
        // Odd positions are folders and even ones files, so neighbouring rows differ in kind and a
        // row that keeps its old kind is noticed.
        entry.isDirectory = i % 2 == 1;
        // Only the first and the last file exist, and so may be chosen.
        if (i == 0 || i == count - 2) {
            testsupport::writeFile(entry.url, "x");
            // An entry without an identity cannot be chosen. Of all entries only f0 and f2998 get
            // one, and the last position, 2999, is a folder without one.
            entry.identity = FileIdentity::read(entry.url);
        }
        report.entries.append(entry);
    }
    workspace().analysis.set(report);
    // The choice is stored in the workspace by path, so it does not depend on a row being there to
    // show it.
    workspace().analysisSelection.set({{report.entries[0].url, report.entries[0]}});
    QCoreApplication::processEvents();
    auto* page = window().findChild<AnalyzePage*>();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(button(QStringLiteral("Select f0")), nullptr);
    EXPECT_EQ(static_cast<SelectionButton*>(button(QStringLiteral("Select f0")))->state(), SelectionState::checked);

    auto* scroll = find<QScrollArea>(&window(), QStringLiteral("scrollingPage"));
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QCoreApplication::processEvents();
    // Guarded pointers turn null when a widget is destroyed, so a new widget at the same address
    // cannot pass for a reused one.
    QList<QPointer<QWidget>> middleRows;
    for (const auto& [index, widget] : page->list()->rows()) middleRows.append(widget);
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();

    // The end of the list is shown by the rows the middle had, give or
    // take one for a different cut of the view.
    qsizetype reused = 0;
    // Counts the rows at the end that are among those of the middle; the comparison adds 1 or 0.
    for (const auto& [index, widget] : page->list()->rows()) reused += middleRows.contains(widget);
    EXPECT_GE(reused, qsizetype(page->list()->rows().size()) - 1);
    ASSERT_EQ(page->list()->rows().rbegin()->first, count - 1);
    for (const auto& [index, widget] : page->list()->rows()) {
        auto* row = qobject_cast<AnalysisRow*>(widget);
        ASSERT_NE(row, nullptr);
        const QString name = QStringLiteral("f%1").arg(index);
        EXPECT_EQ(row->accessibleName(), name);
        EXPECT_EQ(row->selectionButton()->title(), QStringLiteral("Select ") + name);
        // A folder opens through a button named by the entry; a file has none.
        EXPECT_EQ(button(name) != nullptr, index % 2 == 1) << name.toStdString();
        // f2998 can be chosen but is not ticked, so its box is open and unticked; the rest have no
        // identity and their boxes are unavailable. The tick of f0 must not have travelled along
        // with its old widget.
        const bool chosen = index == count - 2;
        EXPECT_EQ(row->selectionButton()->state(), chosen ? SelectionState::unchecked : SelectionState::unavailable)
            << name.toStdString();
        QStringList items;
        for (QAction* action : row->menu()->actions()) items.append(action->text());
        EXPECT_EQ(items.contains(QStringLiteral("Move to Trash")), chosen) << name.toStdString();
    }

    bar->setValue(0);
    QCoreApplication::processEvents();
    // The tick comes back from the workspace when f0 gets a row again, whichever widget that is.
    EXPECT_EQ(static_cast<SelectionButton*>(button(QStringLiteral("Select f0")))->state(), SelectionState::checked);
    // A row that left the view must not stay visible under its old name.
    EXPECT_EQ(button(QStringLiteral("Select f2998")), nullptr);
}

// The list row under `point` of the page view's viewport, or none.
AnalysisRow* rowAt(QScrollArea* scroll, QPoint point) {
    // The widget at a point is the innermost one, such as a box or a label, so the search climbs
    // through its parents until it meets a row. It ends with null when there is no row above it.
    for (QWidget* widget = scroll->viewport()->childAt(point); widget; widget = widget->parentWidget())
        if (auto* row = qobject_cast<AnalysisRow*>(widget)) return row;
    return nullptr;
}

// The selection bar comes in above the list as a box is ticked, and goes as
// the last is unticked: wherever the list is scrolled, a second click where
// the first landed acts on the same row.
TEST_F(AnalyzePageTest, TickingABoxLeavesTheRowUnderThePointerInPlace) {
    // The two cases need different results, because the bar takes its place either out of sight
    // above the view or within it.
    struct Case {
        const char* name;
        bool scrolled;
    };
    const Case cases[] = {{"scrolled down: the bar's place is above the view", true},
                          {"at the top: the bar shows in view", false}};
    show(Page::analyze);
    constexpr int count = 60;
    DiskReport report;
    for (int i = 0; i < count; ++i) {
        DiskEntry entry;
        entry.url = home.file(QStringLiteral("Documents/f%1").arg(i));
        entry.name = QStringLiteral("f%1").arg(i);
        entry.bytes = count - i;
        testsupport::writeFile(entry.url, "x");
        // All 60 files exist and have an identity, so whichever row lies under the pointer can be
        // ticked.
        entry.identity = FileIdentity::read(entry.url);
        report.entries.append(entry);
    }
    workspace().analysis.set(report);
    QCoreApplication::processEvents();
    auto* page = window().findChild<AnalyzePage*>();
    ASSERT_NE(page, nullptr);
    auto* scroll = find<QScrollArea>(&window(), QStringLiteral("scrollingPage"));
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    auto* selection = page->findChild<QWidget*>(QStringLiteral("selection"));
    QWidget* viewport = scroll->viewport();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case without a tick and lets the layout settle before scrolling, because the
        // bar's height is part of the scroll range.
        workspace().analysisSelection.set({});
        QCoreApplication::processEvents();
        bar->setValue(c.scrolled ? bar->maximum() / 2 : 0);
        QCoreApplication::processEvents();
        // Noted before the click, to be compared when the bar has come and, in the scrolled case,
        // gone again.
        const int scrolledTo = bar->value();

        // The pointer rests on a check box at the lower part of the view.
        AnalysisRow* first = rowAt(scroll, QPoint(viewport->width() / 2, viewport->height() * 3 / 4));
        ASSERT_NE(first, nullptr);
        SelectionButton* box = first->selectionButton();
        // Kept in coordinates of the view and not of the row: the pointer stays where it is while
        // the content may move beneath it.
        const QPoint pointer = box->mapTo(viewport, box->rect().center());
        // Copied now, because the row widget may be bound to another entry once the list is laid
        // out again.
        const QString name = first->entry().name;
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        QCoreApplication::processEvents();
        ASSERT_EQ(workspace().analysisSelection().size(), 1);
        ASSERT_TRUE(selection->isVisible());

        AnalysisRow* under = rowAt(scroll, pointer);
        // The bar pushes the list down, so the view has to scroll by the same amount to keep the
        // row still. The bar's lower edge then lies above the view, which gives it a negative
        // position.
        if (c.scrolled) {
            ASSERT_NE(under, nullptr);
            EXPECT_EQ(under->entry().name, name);
            EXPECT_EQ(under->selectionButton()->state(), SelectionState::checked);
            EXPECT_EQ(under->selectionButton()->mapTo(viewport, QPoint(0, 0)),
                      box->mapTo(viewport, QPoint(0, 0)));
            EXPECT_LT(selection->mapTo(viewport, QPoint(0, selection->height())).y(), 0);
        } else {
            // At the top the view does not scroll, so the bar can be seen. The second click is
            // left out here, as the rest of the loop is for the scrolled case.
            EXPECT_EQ(bar->value(), scrolledTo);
            EXPECT_GE(selection->mapTo(viewport, QPoint(0, 0)).y(), 0);
            continue;
        }

        // The same spot again unticks the same row, and the bar goes.
        QTest::mouseClick(viewport->childAt(pointer), Qt::LeftButton, {},
                          viewport->childAt(pointer)->mapFrom(viewport, pointer));
        QCoreApplication::processEvents();
        EXPECT_TRUE(workspace().analysisSelection().isEmpty());
        EXPECT_FALSE(selection->isVisible());
        // Looked up again instead of reusing the earlier pointer, since removing the bar lays the
        // list out once more.
        under = rowAt(scroll, pointer);
        ASSERT_NE(under, nullptr);
        EXPECT_EQ(under->entry().name, name);
        // Taking the bar away has to undo the scrolling its arrival caused, or the view would
        // creep a little with each pair of clicks.
        EXPECT_EQ(bar->value(), scrolledTo);
    }
}

// Another folder, however it is opened, starts at the top of the page, its
// path and map in view; the same folder scanned again keeps its place.
TEST_F(AnalyzePageTest, AnotherFolderOpensAtTheTopAndARescanKeepsThePlace) {
    // Every folder, and each of its subfolders, too long for one view.
    for (int i = 0; i < 40; ++i) {
        // Makes 40 folders with 40 files each, 1,600 in all, so both the outer list and the list
        // of an opened folder can be scrolled.
        for (int j = 0; j < 40; ++j)
            testsupport::writeFile(home.file(QStringLiteral("Documents/d%1/f%2").arg(i).arg(j)));
    }
    show(Page::analyze);
    const QString documents = home.file(QStringLiteral("Documents"));
    analyze(documents);
    auto* scroll = find<QScrollArea>(&window(), QStringLiteral("scrollingPage"));
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    // Goes to the end and makes sure the page really moved. Without that, a later position of 0
    // would prove nothing.
    auto scrollDown = [&] {
        // The list of another folder takes its height over a few rounds of layout.
        QTest::qWait(20);
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        ASSERT_GT(bar->value(), 0);
    };

    scrollDown();
    const int place = bar->value();
    // Scans the folder that is already shown, so the scroll position has to stay as it is.
    button(QStringLiteral("Scan folder"))->click();
    ASSERT_TRUE(waitUntilIdle());
    QCoreApplication::processEvents();
    EXPECT_EQ(workspace().folder(), documents);
    EXPECT_EQ(bar->value(), place);

    // A row of the list at the foot of the view opens its folder.
    QWidget* viewport = scroll->viewport();
    AnalysisRow* row = rowAt(scroll, QPoint(viewport->width() / 2, viewport->height() - 20));
    ASSERT_NE(row, nullptr);
    // Copied before the click, because the row may show an entry of the opened folder afterwards.
    const QString opened = row->entry().url;
    ASSERT_NE(button(row->entry().name), nullptr);
    button(row->entry().name)->click();
    ASSERT_TRUE(waitUntilIdle());
    QCoreApplication::processEvents();
    EXPECT_EQ(workspace().folder(), opened);
    // Guards the check below it: had the click led nowhere new, returning to the top would have no
    // meaning.
    EXPECT_NE(opened, documents);
    EXPECT_EQ(bar->value(), 0);

    // The opened folder also starts at the top, so the page has to be scrolled again before the
    // way up can be tested.
    scrollDown();
    button(QStringLiteral("Parent folder"))->click();
    ASSERT_TRUE(waitUntilIdle());
    QCoreApplication::processEvents();
    EXPECT_EQ(workspace().folder(), documents);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(AnalyzePageTest, AiToolsListsStorageAndConversations) {
    show(Page::ai);
    // The storage list and the conversations are two separate reports in the workspace, and both
    // are filled by hand here without touching the disk.
    DiskReport storage;
    DiskEntry projects;
    projects.url = home.file(QStringLiteral(".claude/projects"));
    projects.name = QStringLiteral("projects");
    projects.group = QStringLiteral("Claude Code projects");
    projects.bytes = 2400000;
    projects.isDirectory = true;
    storage.entries = {projects};
    workspace().aiReport.set(storage);

    DiskReport chats;
    for (int i = 0; i < 3; ++i) {
        DiskEntry chat;
        chat.url = home.file(QStringLiteral(".codex/sessions/rollout-%1.jsonl").arg(i));
        chat.name = QStringLiteral("rollout-%1.jsonl").arg(i);
        chat.group = QStringLiteral("Codex sessions");
        chat.bytes = 1000 * (i + 1);
        // The last conversation gets no identity, so it is listed but its box cannot be ticked.
        // The others get distinct ones.
        if (i != 2) chat.identity = FileIdentity{1, quint64(10 + i), 0100000};
        chats.entries.append(chat);
    }
    // A skipped item is reported on its own and must not raise the count of conversations, which
    // stays at 3.
    chats.skipped = 1;
    workspace().conversationReport.set(chats);
    QCoreApplication::processEvents();

    auto* page = window().findChild<AiToolsPage*>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(find<QLabel>(page, QStringLiteral("conversationCount"))->text(), QStringLiteral("3 conversations"));
    EXPECT_EQ(page->agePicker()->currentText(), QStringLiteral("90 days"));
    // The move is shut until something is chosen; ticking one conversation opens it.
    EXPECT_FALSE(button(QStringLiteral("Move to Trash"))->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("Select rollout-2.jsonl"))->isEnabled());
    button(QStringLiteral("Select rollout-1.jsonl"))->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(button(QStringLiteral("Move to Trash"))->isEnabled());
    EXPECT_TRUE(workspace().chatSelection().contains(chats.entries[1].url));

    page->agePicker()->setCurrentIndex(0);
    // Choosing the first age in the list stores 30 in the workspace at once, in place of the 90
    // days shown at the start.
    EXPECT_EQ(workspace().conversationAge(), 30);
    save("ai-tools");
}

// Every row's "Reveal" says which item it shows: a storage row by its
// label (two tools keep a folder named "projects"), a conversation by its
// file's name, written out where it holds a character that reorders it.
TEST_F(AnalyzePageTest, AiToolsRevealButtonsNameTheirItems) {
    show(Page::ai);
    DiskReport storage;
    using Folder = std::pair<QString, QString>;
    // Both entries below are named "projects", so the label held in `group` is what can tell their
    // buttons apart.
    const Folder folders[] = {{QStringLiteral(".claude/projects"), QStringLiteral("Claude Code projects")},
                              {QStringLiteral(".cursor/projects"), QStringLiteral("Cursor projects")}};
    for (const auto& [folder, label] : folders) {
        DiskEntry entry;
        entry.url = home.file(folder);
        entry.name = QStringLiteral("projects");
        entry.group = label;
        entry.bytes = 1000;
        entry.isDirectory = true;
        storage.entries.append(entry);
    }
    workspace().aiReport.set(storage);
    DiskReport chats;
    for (const QString& name : {QStringLiteral("rollout-a.jsonl"), QStringLiteral("rollout-\u202Eb.jsonl")}) {
        DiskEntry chat;
        chat.url = home.file(QStringLiteral(".codex/sessions/") + name);
        chat.name = name;
        chat.group = QStringLiteral("Codex sessions");
        chat.bytes = 1000;
        chats.entries.append(chat);
    }
    workspace().conversationReport.set(chats);
    QCoreApplication::processEvents();
    QStringList reveals;
    // Collects by the text shown on the button and compares the spoken name, since all these
    // buttons show the same word.
    for (QAbstractButton* b : window().findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text() == QStringLiteral("Reveal")) reveals.append(b->accessibleName());
    // Sorting puts the written-out name before rollout-a, because the backslash has a lower code
    // than a small a.
    reveals.sort();
    EXPECT_EQ(reveals, (QStringList{QStringLiteral("Reveal Claude Code projects"),
                                    QStringLiteral("Reveal Cursor projects"),
                                    QStringLiteral("Reveal rollout-\\u202eb.jsonl"),
                                    QStringLiteral("Reveal rollout-a.jsonl")}));
}

TEST_F(AnalyzePageTest, ConversationRowsReusedAsTheListScrollsActOnTheirNewEntry) {
    show(Page::ai);
    // An empty storage report leaves the conversations as the one list with entries on the page.
    workspace().aiReport.set(DiskReport{});
    constexpr int count = 2000;
    DiskReport chats;
    for (int i = 0; i < count; ++i) {
        DiskEntry chat;
        chat.url = home.file(QStringLiteral(".codex/sessions/c%1.jsonl").arg(i));
        chat.name = QStringLiteral("c%1.jsonl").arg(i);
        chat.group = QStringLiteral("Codex sessions");
        chat.bytes = 1000;
        // An identity makes the boxes usable, so a row can be ticked below although no such file
        // exists.
        chat.identity = FileIdentity{1, quint64(10 + i), 0100000};
        chats.entries.append(chat);
    }
    workspace().conversationReport.set(chats);
    QCoreApplication::processEvents();
    auto* page = window().findChild<AiToolsPage*>();
    ASSERT_NE(page, nullptr);
    // Guarded pointers, so a row destroyed while scrolling turns null and is not counted as
    // reused.
    QList<QPointer<QWidget>> firstRows;
    for (const auto& [index, widget] : page->conversations()->rows()) firstRows.append(widget);
    ASSERT_FALSE(firstRows.isEmpty());

    QScrollBar* bar = find<QScrollArea>(&window(), QStringLiteral("scrollingPage"))->verticalScrollBar();
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();

    // Every row of the first view shows an entry at the end now (more of
    // the list is in view there, under the storage rows scrolled away).
    qsizetype reused = 0;
    for (const auto& [index, widget] : page->conversations()->rows()) reused += firstRows.contains(widget);
    // Stricter than a mere overlap: all rows of the first view have to be at work at the end, none
    // dropped or left idle.
    EXPECT_EQ(reused, firstRows.size());
    ASSERT_EQ(page->conversations()->rows().rbegin()->first, count - 1);
    // Compares the name with the position under which the list keeps the row, so a widget bound to
    // the wrong entry or still bearing its old name is found.
    for (const auto& [index, widget] : page->conversations()->rows())
        EXPECT_EQ(widget->accessibleName(), QStringLiteral("c%1.jsonl").arg(index));
    // A reused row's box chooses the conversation it shows now.
    button(QStringLiteral("Select c1999.jsonl"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(workspace().chatSelection().size(), 1);
    // The widget may have shown an early conversation before; the path stored must be that of
    // entry 1,999, the one it shows now.
    EXPECT_TRUE(workspace().chatSelection().contains(chats.entries[count - 1].url));
}

}  // namespace
