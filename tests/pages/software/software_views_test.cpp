/*
 * Opens the software pages in a workspace window over the fixture home and checks what they show
 * and what clicks on them do. Tests usually navigate, wait until the workspace is idle, then look
 * widgets up by type or name and compare them with the workspace's state, which the pages and the
 * tests share. Changes go both ways: a click has to reach the workspace, and a value set on the
 * workspace has to show in the widgets. A few tests go without the window and drive the actions, a
 * review sheet or the formulae panel directly.
 */
#include "tests/pages/software/software_fixture.h"

#include "design/kestrin_eyebrow.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"
#include "design/selection_button.h"
#include "design/selection_mark.h"
#include "pages/software/app_review_sheet.h"
#include "pages/software/app_row.h"
#include "pages/software/apps_page.h"
#include "pages/software/formulae_panel.h"
#include "pages/software/software_bar.h"
#include "pages/software/software_pages.h"
#include "tests/design/design_test_support.h"
#include "tests/support/scoped_environment.h"
#include "workspace/page_area.h"
#include "workspace/state_presentation.h"
#include "workspace/symbol_button.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

using shelltest::find;
using softwaretest::SoftwareTest;

class SoftwareViewsTest : public SoftwareTest {
protected:
    // Called again whenever a test needs the window, with a fresh catalog each time; the tests
    // count on getting the same window back, since they keep references to it and its widgets
    // across calls.
    WorkspaceWindow& softwareWindow() {
        PageCatalog catalog = PageCatalog::standard();
        addSoftwarePages(catalog);
        return window(std::move(catalog));
    }
    // Looks in the area shown at the moment, so after a page change it has to be called again
    // rather than its result kept. Null when no area is shown.
    SoftwareBar* bar() {
        PageArea* area = softwareWindow().currentArea();
        return area ? area->findChild<SoftwareBar*>() : nullptr;
    }
    AppsPage* appsPage() { return softwareWindow().pageArea(Page::apps)->findChild<AppsPage*>(); }

    // The review sheet of the first app listed on the Apps page, opened as
    // its row's button opens it; none when it did not open.
    QDialog* openFirstAppsReview() {
        // The window comes first, so that its sheet is there when the review arrives. The first
        // wait is for the apps list, from which the app is taken, and the second for the review
        // itself; `false` asks for the full removal, not for clearing the data alone.
        softwareWindow();
        workspace().navigate(Page::apps);
        if (!waitUntilIdle()) return nullptr;
        actions().reviewApp(workspace().applications().value(0), false);
        if (!waitUntilIdle()) return nullptr;
        return softwareWindow().appReviewSheet()->dialog();
    }

    static QStringList texts(QWidget* root) {
        QStringList shown;
        for (KestrinText* text : root->findChildren<KestrinText*>()) {
            // Asks whether the text would show if `root` did, so the result does not depend on the
            // window being on screen; a text inside a hidden part of `root` is left out.
            if (text->isVisibleTo(root)) shown << text->text();
        }
        return shown;
    }
};

TEST_F(SoftwareViewsTest, TheBarFollowsThePage) {
    softwareWindow();
    Workspace& ws = workspace();
    ws.navigate(Page::apps);
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_NE(bar(), nullptr);
    EXPECT_TRUE(bar()->tabs()[0]->isChecked());
    EXPECT_FALSE(bar()->tabs()[1]->isChecked());
    EXPECT_NE(find<QLineEdit>(bar(), QStringLiteral("Find an app")), nullptr);
    EXPECT_EQ(find<QPushButton>(bar(), QStringLiteral("Check for updates")), nullptr);

    // The tab of the page shown changes nothing: the search stays.
    ws.search.set(QStringLiteral("foo"));
    QTest::mouseClick(bar()->tabs()[0], Qt::LeftButton);
    EXPECT_EQ(ws.search(), QStringLiteral("foo"));
    EXPECT_TRUE(bar()->tabs()[0]->isChecked());

    QTest::mouseClick(bar()->tabs()[1], Qt::LeftButton);
    EXPECT_EQ(ws.page(), Page::packages);
    // Going to another page drops the search "foo", unlike the click on the current page's tab
    // above.
    EXPECT_TRUE(ws.search().isEmpty());
    EXPECT_TRUE(bar()->tabs()[1]->isChecked());
    QPushButton* check = find<QPushButton>(bar(), QStringLiteral("Check for updates"));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(find<QLineEdit>(bar(), QStringLiteral("Find an app")), nullptr);
    // Without Homebrew both Refresh and the check say so, and nothing else changes.
    QTest::mouseClick(bar()->refreshButton(), Qt::LeftButton);
    EXPECT_EQ(ws.statusLine(), QStringLiteral("Homebrew was not found in /opt/homebrew/bin or /usr/local/bin."));
    // Cleared so that the same message after the next click can only come from that click.
    ws.statusLine.set(std::nullopt);
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(ws.statusLine(), QStringLiteral("Homebrew was not found in /opt/homebrew/bin or /usr/local/bin."));

    QTest::mouseClick(bar()->tabs()[2], Qt::LeftButton);
    EXPECT_EQ(ws.page(), Page::startup);
    EXPECT_NE(find<QPushButton>(bar(), QStringLiteral("Open Login Items")), nullptr);
    EXPECT_NE(find<QLineEdit>(bar(), QStringLiteral("Find a launch item")), nullptr);

    // Refresh is disabled while a job runs.
    ws.busy.set(true);
    EXPECT_FALSE(bar()->refreshButton()->isEnabled());
    ws.busy.set(false);
    EXPECT_TRUE(bar()->refreshButton()->isEnabled());
}

TEST_F(SoftwareViewsTest, OpenLoginItemsMakesTheAutostartFolderAndSaysWhatFailed) {
    testsupport::ScopedEnvironment environment({"XDG_CONFIG_HOME"});
    struct Case {
        const char* what;
        // XDG_CONFIG_HOME under the home; none leaves ~/.config.
        const char* config;
        // A file stands where the config folder would be.
        bool configIsFile;
        bool fileManagerStarts;
        // The status line expected afterwards; null means that none may appear.
        const char* status;
    };
    // The rows run in order and share one home: the second finds fresh/config/autostart because
    // the first made it.
    const Case cases[] = {
        {"a fresh account: the folder and its parents are made", "fresh/config", false, true, nullptr},
        {"the folder is there already", "fresh/config", false, true, nullptr},
        {"a file in the config folder's place", "blocked", true, true,
         "The login items folder ~/blocked/autostart could not be made: not a directory."},
        {"no file manager", nullptr, false, false, "The login items folder ~/.config/autostart could not be opened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString config = c.config ? home.file(QString::fromLatin1(c.config)) : home.file(QStringLiteral(".config"));
        if (c.config)
            environment.set("XDG_CONFIG_HOME", QFile::encodeName(config));
        else
            environment.unset("XDG_CONFIG_HOME");
        // The ten-byte file takes the name "blocked", so no folder can be made beneath it.
        if (c.configIsFile) writeHomeFile(QString::fromLatin1(c.config), 10);
        QStringList opened;
        // Stands in for the file manager: it notes the folder asked for and answers as the case
        // says. It refers to this round's `opened`, so each round sets its own.
        SoftwareActionsTesting::setFolderOpener([&opened, &c](const QString& folder) {
            opened << folder;
            return c.fileManagerStarts;
        });
        workspace().statusLine.set(std::nullopt);

        actions().openLoginItems();
        const QString folder = config + QStringLiteral("/autostart");
        EXPECT_EQ(workspace().statusLine(), c.status ? std::optional(QString::fromUtf8(c.status)) : std::nullopt);
        // When the folder cannot be made the opener must not be called at all; when the opener
        // itself fails it has still been called once.
        EXPECT_EQ(opened, c.configIsFile ? QStringList() : QStringList{folder});
        // The folder is made even in the case where no file manager starts, since that step comes
        // before the opening.
        EXPECT_EQ(QFileInfo(folder).isDir(), !c.configIsFile);
    }
    // The last opener still refers to a list that ended with its round, so it must not stay in
    // place for later callers.
    SoftwareActionsTesting::setFolderOpener({});
}

TEST_F(SoftwareViewsTest, TheAppsListShowsRowsTitleAndSortsByHeader) {
    writeApp(home.file(QStringLiteral("Applications")), QStringLiteral("Foo"), QStringLiteral("com.example.foo"));
    writeApp(home.file(QStringLiteral("Applications")), QStringLiteral("Bar"), QStringLiteral("com.example.bar"), QStringLiteral("3.0"));
    softwareWindow();
    workspace().navigate(Page::apps);
    ASSERT_TRUE(waitUntilIdle());
    // The list is idle before its footprints are measured, so they get a wait of their own; the
    // events pumped after it let the last results reach the rows.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !actions().measurement().running(); }, 10000));
    QCoreApplication::processEvents();
    AppsPage* page = appsPage();
    ASSERT_NE(page, nullptr);
    const QList<AppRow*> rows = page->list()->visibleRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->accessibleName().isEmpty(), false);
    // Only the start is compared: the count is fixed by the two apps written above, the rest is
    // not.
    EXPECT_TRUE(page->title()->text().startsWith(QStringLiteral("APPLICATIONS · 2 · ")));
    const QStringList rowTexts = texts(rows[0]) + texts(rows[1]);
    EXPECT_TRUE(rowTexts.contains(QStringLiteral("3.0")));
    EXPECT_TRUE(rowTexts.contains(QStringLiteral("Unknown")));
    EXPECT_FALSE(rowTexts.contains(QStringLiteral("…")));

    SortHeader* byName = page->headers()[0];
    EXPECT_EQ(byName->accessibleName(), QStringLiteral("Sort by Name"));
    EXPECT_FALSE(byName->isChecked());
    QTest::mouseClick(byName, Qt::LeftButton);
    EXPECT_TRUE(byName->isChecked());
    EXPECT_EQ(workspace().appSort(), AppSort::name);
    EXPECT_TRUE(workspace().ascendingApps());
    // The rows are asked for again after the sort, because a row widget may now stand for another
    // app. "Bar" comes before "Foo" in ascending order.
    EXPECT_EQ(page->list()->visibleRows()[0]->accessibleName(), QStringLiteral("Bar"));
    // Each row's "Remove" is told apart by its app, also once rows are reused.
    EXPECT_EQ(page->list()->visibleRows()[0]->findChild<QPushButton*>(QStringLiteral("Remove"))->accessibleName(),
              QStringLiteral("Remove Bar"));
    EXPECT_EQ(page->list()->visibleRows()[1]->findChild<QPushButton*>(QStringLiteral("Remove"))->accessibleName(),
              QStringLiteral("Remove Foo"));

    // The row's context menu opens the review of the data alone.
    AppRow* bar = page->list()->visibleRows()[0];
    // Sent straight to the row, with the same point given in the row's own and in global
    // coordinates, so no real pointer is needed.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(10, 10), bar->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(bar, &menuEvent);
    auto* menu = bar->findChild<QMenu*>(QStringLiteral("appRowMenu"));
    ASSERT_NE(menu, nullptr);
    // Guards the index below: the entry that clears the data is the third and last.
    ASSERT_EQ(menu->actions().size(), 3);
    menu->actions()[2]->trigger();
    // Triggering an action from code does not close its menu, as a click would.
    menu->close();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(workspace().appReview().has_value());
    EXPECT_TRUE(workspace().appReview()->clearOnly);
    EXPECT_EQ(workspace().appReview()->app.name, QStringLiteral("Bar"));
    // Takes the review away again, so that the search below is checked on the plain page.
    workspace().appReview.set(std::nullopt);

    // A search that keeps nothing shows the one-line text.
    workspace().search.set(QStringLiteral("zzz"));
    EXPECT_TRUE(page->emptyText()->isVisibleTo(page));
    EXPECT_EQ(page->emptyText()->text(),
              QStringLiteral("No app matches “zzz”. Try the bundle identifier, such as com.example.app."));
    // With no rows left the title ends after the count, without the further part it had for two
    // apps.
    EXPECT_EQ(page->title()->text(), QStringLiteral("APPLICATIONS · 0"));
}

TEST_F(SoftwareViewsTest, ColumnHeadingsStandOverTheirColumnsAtEveryWindowWidth) {
    writeApp(home.file(QStringLiteral("Applications")), QStringLiteral("Foo"), QStringLiteral("com.example.foo"));
    WorkspaceWindow& window = softwareWindow();
    workspace().navigate(Page::apps);
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !actions().measurement().running(); }, 10000));
    AppsPage* page = appsPage();
    ASSERT_NE(page, nullptr);
    // Headings and cells have different parents, so their places can only be compared in global
    // coordinates.
    const auto cell = [](QWidget* widget) {
        return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    };
    // Finds a text by its object name or by what it shows, and returns the rectangle of its
    // parent, which is the cell; the text itself may be narrower. When nothing matches, the empty
    // rectangle fails the validity check in the loop below.
    const auto textCell = [&cell](QWidget* root, const QString& name) -> QRect {
        for (KestrinText* text : root->findChildren<KestrinText*>())
            if (text->objectName() == name || text->text() == name) return cell(text->parentWidget());
        return {};
    };
    for (const QSize size : {QSize(1200, 772), QSize(1000, 700)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        window.resize(size);
        // The new size reaches the layouts through events, so the positions are read only after
        // these have run.
        QApplication::processEvents();
        const QList<AppRow*> rows = page->list()->visibleRows();
        ASSERT_EQ(rows.size(), 1);
        struct Column {
            QRect heading;
            QRect cells;
        };
        // Pairs each heading with the row's cell beneath it. DATA is looked up by its text because
        // it is not among the page's sort headers, whose indexes therefore run 1, 2, 3 around it.
        const Column columns[] = {
            {cell(page->headers()[1]), textCell(rows[0], QStringLiteral("bundleSize"))},
            {textCell(page, QStringLiteral("DATA")), textCell(rows[0], QStringLiteral("dataSize"))},
            {cell(page->headers()[2]), textCell(rows[0], QStringLiteral("lastOpened"))},
            {cell(page->headers()[3]), textCell(rows[0], QStringLiteral("added"))},
        };
        for (const Column& column : columns) {
            ASSERT_TRUE(column.heading.isValid() && column.cells.isValid());
            // Both edges are compared, so a column of the right width in the wrong place fails
            // too. One pixel is allowed for rounding: 500 against 501 passes, 500 against 502 does
            // not.
            EXPECT_NEAR(column.heading.left(), column.cells.left(), 1);
            EXPECT_NEAR(column.heading.right(), column.cells.right(), 1);
        }
    }
}

TEST_F(SoftwareViewsTest, TheReviewSheetWritesOutANameThatWouldReorderItself) {
    // "Obs" U+202E "ppa.exe" would read "Obsexe.app".
    const QString name = QStringLiteral("Obs\u202Eppa.exe");
    writeApp(home.file(QStringLiteral("Applications")), name, QStringLiteral("com.example.obs"));
    QDialog* dialog = openFirstAppsReview();
    ASSERT_NE(dialog, nullptr);
    const QStringList shown = texts(dialog->findChild<AppReviewSheet*>());
    EXPECT_TRUE(shown.contains(QStringLiteral("Remove Obs\\u202eppa.exe?"))) << shown.join(u'|').toStdString();
    EXPECT_FALSE(shown.join(QString()).contains(QChar(0x202E))) << shown.join(u'|').toStdString();
    // The path is a QLabel, which texts() does not collect, so it is checked on its own. The
    // bundle's ".app" follows the name's ".exe".
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("reviewPath"))->text().endsWith(
        QStringLiteral("/Obs\\u202eppa.exe.app")));
}

TEST_F(SoftwareViewsTest, TheReviewSheetStartsFromThePreselectedEntries) {
    writeApp(home.file(QStringLiteral("Applications")), QStringLiteral("Foo"), QStringLiteral("com.example.foo"));
    // Both files belong to Foo, but the first path carries its bundle identifier and the second
    // only its name. The sheet is expected to tick the first and leave the second to the user.
    writeHomeFile(QStringLiteral("Library/Caches/com.example.foo/c"));
    writeHomeFile(QStringLiteral("Library/Application Support/Foo/s"));
    QDialog* dialog = openFirstAppsReview();
    ASSERT_NE(dialog, nullptr);
    auto* sheet = dialog->findChild<AppReviewSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->width(), AppReviewSheet::sheetWidth);
    // The sheet's padding is counted from the dialog's edge, which is drawn
    // there: the dialog adds no margin of its own.
    EXPECT_EQ(dialog->width(), AppReviewSheet::sheetWidth);
    auto* title = dialog->findChild<KestrinText*>(QStringLiteral("reviewTitle"));
    // Measured from the dialog rather than the sheet, so a margin added by the dialog would move
    // the title away from 22, 22.
    EXPECT_EQ(title->mapTo(dialog, QPoint(0, 0)), QPoint(22, 22));
    // Draws the dialog into an image and compares its border with the light scheme's rule colour;
    // no pixel may differ.
    EXPECT_EQ(designtest::edgeFaults(dialog->grab().toImage(), Kestrin::rule(Kestrin::Scheme::light)), 0);
    EXPECT_TRUE(texts(sheet).contains(QStringLiteral("Remove Foo?")));
    auto* cache = sheet->findChild<SelectionButton*>(QStringLiteral("Select Cache"));
    auto* support = sheet->findChild<SelectionButton*>(QStringLiteral("Select App support"));
    ASSERT_TRUE(cache && support);
    EXPECT_EQ(cache->state(), SelectionState::checked);
    EXPECT_EQ(support->state(), SelectionState::unchecked);
    EXPECT_TRUE(cache->accessibleDescription().endsWith(QStringLiteral("Library/Caches/com.example.foo")));

    // Unticking everything disables only "Remove data, keep app".
    QTest::mouseClick(cache, Qt::LeftButton);
    EXPECT_EQ(cache->state(), SelectionState::unchecked);
    // The mark is a widget of its own inside the button, so its state is checked as well as the
    // button's.
    EXPECT_EQ(cache->findChild<SelectionMark*>()->state(), SelectionState::unchecked);
    // The cache was the only ticked entry, so one click leaves nothing to clear, while the app
    // itself can still go to the trash.
    EXPECT_FALSE(sheet->clearButton()->isEnabled());
    EXPECT_TRUE(sheet->trashButton()->isEnabled());

    // Cancel closes it; opened again, the choice starts over.
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("Cancel")), Qt::LeftButton);
    EXPECT_FALSE(workspace().appReview().has_value());
    actions().reviewApp(workspace().applications().value(0), true);
    ASSERT_TRUE(waitUntilIdle());
    // The sheet is looked up again, since the earlier pointer belongs to the review that Cancel
    // closed.
    sheet = softwareWindow().appReviewSheet()->dialog()->findChild<AppReviewSheet*>();
    EXPECT_TRUE(texts(sheet).contains(QStringLiteral("Clear Foo data?")));
    // The cache was unticked before the cancel, so finding it ticked shows that the choice was not
    // carried over.
    EXPECT_EQ(sheet->findChild<SelectionButton*>(QStringLiteral("Select Cache"))->state(), SelectionState::checked);
    EXPECT_EQ(sheet->trashButton(), nullptr);  // clear-only: the app stays
}

TEST_F(SoftwareViewsTest, AnAppWithoutDataOffersOnlyCancelWhenClearing) {
    AppRecord app;
    app.url = home.file(QStringLiteral("Applications/Lone.app"));
    app.name = QStringLiteral("Lone");
    // Built directly from a record, with no bundle on disk. The empty list means no data was found
    // and `true` means clearing only, so there is nothing for either button to do.
    AppReviewSheet sheet(AppReview{app, {}, true}, [](const QList<DiskEntry>&, bool) {}, [] {});
    EXPECT_EQ(sheet.clearButton(), nullptr);
    EXPECT_EQ(sheet.trashButton(), nullptr);
    EXPECT_NE(sheet.findChild<QPushButton*>(QStringLiteral("Cancel")), nullptr);
    // The same app without clear-only: the trash button is back, because the app can be removed
    // even when it has no data.
    AppReviewSheet full(AppReview{app, {}, false}, [](const QList<DiskEntry>&, bool) {}, [] {});
    EXPECT_EQ(full.clearButton(), nullptr);
    ASSERT_NE(full.trashButton(), nullptr);
}

TEST_F(SoftwareViewsTest, TheFormulaePanelFollowsSearchAndKeepsItsExpansion) {
    Workspace& ws = workspace();
    FormulaePanel panel(ws);
    EXPECT_TRUE(panel.isHidden());
    // Setting the list is enough to bring the panel up. The two versions of wget count as one
    // formula, so the heading says 2, not 3.
    ws.commandLineTools.set({{QStringLiteral("jq"), {QStringLiteral("1.7")}},
                             {QStringLiteral("wget"), {QStringLiteral("1.21"), QStringLiteral("1.24")}}});
    EXPECT_FALSE(panel.isHidden());
    EXPECT_EQ(panel.disclosure()->accessibleName(), QStringLiteral("Homebrew formulae · 2"));
    QStringList removeNames;
    for (QPushButton* remove : panel.findChildren<QPushButton*>(QStringLiteral("Remove")))
        removeNames.append(remove->accessibleName());
    // Sorted because only the set of names matters here, not the order in which the buttons are
    // found.
    removeNames.sort();
    EXPECT_EQ(removeNames, QStringList({QStringLiteral("Remove jq"), QStringLiteral("Remove wget")}));
    // The rows exist already, which is how their buttons were found above, but they stay folded
    // until the heading is clicked.
    EXPECT_FALSE(panel.rows()->isVisibleTo(&panel));
    QTest::mouseClick(panel.disclosure(), Qt::LeftButton);
    EXPECT_TRUE(ws.showingCommandLineTools());
    EXPECT_TRUE(panel.rows()->isVisibleTo(&panel));

    // The capital W finds "wget", so case does not matter, and "jq" drops out of the count.
    ws.search.set(QStringLiteral("W"));
    EXPECT_EQ(panel.disclosure()->accessibleName(), QStringLiteral("Homebrew formulae · 1"));
    ws.search.set(QStringLiteral("zzz"));
    EXPECT_TRUE(panel.isHidden());
    // The panel was hidden by a search without matches, not folded, so its rows are open again as
    // soon as the search is cleared.
    ws.search.set(QString());
    EXPECT_FALSE(panel.isHidden());
    EXPECT_TRUE(panel.rows()->isVisibleTo(&panel));

    ws.busy.set(true);
    for (QPushButton* remove : panel.findChildren<QPushButton*>(QStringLiteral("Remove"))) EXPECT_FALSE(remove->isEnabled());
    ws.busy.set(false);
}

}  // namespace
