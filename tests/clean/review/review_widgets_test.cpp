/*
 * Drives the review screen as a user would, through clicks, menu actions and the Tab key, and
 * checks what its parts show. A test builds a Screen from a list of candidates, changes its
 * fields, calls sync() and then reads texts, states, geometry or accessibility data from the
 * widgets. Clicks that change the selection write to the harness and sync the view by themselves,
 * while quitting, excluding and removing are merely recorded, so the candidates stay as they were
 * until the test replaces them. Most expected sizes and counts follow from the six items of
 * fixture().
 */
#include "clean/engine/clean_scanner.h"
#include "clean/review/candidate_list.h"
#include "clean/review/candidate_row.h"
#include "clean/review/group_table.h"
#include "clean/review/open_apps_button.h"
#include "clean/review/review_buttons.h"
#include "clean/review/review_footer.h"
#include "clean/review/review_sidebar.h"
#include "clean/review/review_top_bar.h"
#include "design/kestrin_text.h"
#include "design/selection_button.h"
#include "tests/clean/review/review_screen.h"
#include "workspace/elided_text.h"
#include "workspace/page_blocks.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace reviewtest;

// The ampersand matters: Qt reads a single one in a menu text as the mark of a shortcut letter.
const CleanActiveApp kAtt{QStringLiteral("com.example.att"), QStringLiteral("AT&T")};

// Just a prefix for made-up paths; nothing here creates files under it.
QString home() { return QStringLiteral("/tmp/fixture-home"); }

QList<CleanCandidate> fixture() {
    return candidates({
        {home() + QStringLiteral("/.cache/pip"), CleanGroup::developer, CleanSafety::safe, 3'000'000, false, true,
         std::nullopt, QStringLiteral("pip Cache"), QStringLiteral("pip Cache")},
        {home() + QStringLiteral("/.npm/_cacache"), CleanGroup::developer, CleanSafety::review, 2'000'000, false,
         true, std::nullopt, std::nullopt, QStringLiteral("npm Cache")},
        {home() + QStringLiteral("/Library/Caches/com.example.editor"), CleanGroup::app, CleanSafety::safe, 1'500'000,
         false, true, kEditor, std::nullopt, QStringLiteral("Editor")},
        {home() + QStringLiteral("/Library/Logs/editor.log.1"), CleanGroup::app, CleanSafety::safe, 400'000, false,
         true, std::nullopt, std::nullopt, QStringLiteral("editor.log.1")},
        {home() + QStringLiteral("/Parallels/win.pvm"), CleanGroup::managed, CleanSafety::managed, 9'000'000, false,
         true, std::nullopt, QStringLiteral("Parallels"), QStringLiteral("Parallels VM")},
        {home() + QStringLiteral("/Library/Caches/odd"), CleanGroup::app, CleanSafety::review, 0, true, false,
         std::nullopt, std::nullopt, QStringLiteral("Odd Cache")},
    });
}

// A widget without an accessible interface gives an empty string, so a comparison with an expected
// text fails instead of crashing.
QString accessible(QWidget* widget, QAccessible::Text kind) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(kind) : QString();
}

// Reads the state that assistive technology is given, which can differ from how the widget is
// painted.
bool selectedTrait(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->state().selected; }

// Returns the raw action texts in menu order, so an escaped ampersand appears here as "&&" and not
// as the single one a user sees.
QStringList actionTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) texts.append(action->text());
    return texts;
}

// Searches just the rows currently made for the group on show, so an item of another group gives
// null until that group is focused. The match is on the candidate's own title, not on the text the
// row displays.
CandidateRow* rowFor(const Screen& screen, const QString& title) {
    for (CandidateRow* row : screen.view().table()->list()->visibleRows())
        if (row->candidate().rule.title == title) return row;
    return nullptr;
}

// The text must match in full, including any escaping; null when the menu has no such action.
QAction* action(QMenu* menu, const QString& text) {
    for (QAction* each : menu->actions())
        if (each->text() == text) return each;
    return nullptr;
}

// The summary widgets are looked up once and read again after later syncs, so the view has to
// update them in place and not replace them.
TEST(ReviewScreen, TopBarSummaryFollowsTheSelectionAndTheRemoval) {
    Screen screen(fixture());
    // Items 0 and 3 add up to 3,000,000 + 400,000 bytes, which gives the 3.4 MB expected below.
    screen.harness.selection = {fixture()[0].id(), fixture()[3].id()};
    // Even with 3.4 MB added, 10.0034 GB would still read as "10 GB". The checks below therefore
    // tell the two removals apart by "afterwards" and "now", not by the number.
    screen.free = 10'000'000'000;
    screen.sync();
    auto* title = screen.view().findChild<KestrinText*>(QStringLiteral("reviewTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Review"));
    auto* summary = screen.view().findChild<QWidget*>(QStringLiteral("reviewSummary"));
    ASSERT_NE(summary, nullptr);
    auto* selected = summary->findChild<ElidedText*>(QStringLiteral("selectedSummary"));
    auto* free = summary->findChild<ElidedText*>(QStringLiteral("freeSummary"));
    EXPECT_EQ(selected->text(), QStringLiteral("3.4 MB selected"));
    EXPECT_EQ(free->text(), QStringLiteral("10 GB free afterwards"));
    EXPECT_TRUE(free->isVisible());

    // Files moved to the Trash still take up space, so the free figure is worded as the present
    // one and the button names the move.
    screen.removal = CleanRemoval::trash;
    screen.sync();
    EXPECT_EQ(free->text(), QStringLiteral("10 GB free now"));
    EXPECT_EQ(screen.view().footer()->removeButton()->text(), QStringLiteral("Move to Trash 3.4 MB"));

    // With no free figure known, that part is hidden; it must not show a zero or the last value.
    screen.free.reset();
    screen.sync();
    EXPECT_FALSE(free->isVisible());
}

TEST(ReviewScreen, OpenAppsMenuNamesTheAppsAndQuitsTheChosenOne) {
    Screen screen(fixture());
    QToolButton* apps = screen.view().topBar()->openAppsButton();
    ASSERT_TRUE(apps->isVisible());
    // Only item 2 has an owner, so the button names that app and gives its 1,500,000 bytes.
    EXPECT_EQ(accessible(apps, QAccessible::Name), QStringLiteral("Editor holds 1.5 MB"));
    EXPECT_EQ(apps->toolTip(), QStringLiteral("Quit an app to include the cache it holds"));
    EXPECT_EQ(actionTexts(apps->menu()), QStringList{QStringLiteral("Quit Editor · 1.5 MB")});
    // Triggering the action runs the quit callback, which just records the app. The editor's cache
    // therefore stays in the list and still counts in the next step.
    apps->menu()->actions().first()->trigger();
    EXPECT_EQ(screen.harness.quits, QList<CleanActiveApp>{kEditor});

    // A second app, with an ampersand in its name that must stay literal.
    screen.candidates.append(candidate({home() + QStringLiteral("/Library/Caches/att"), CleanGroup::app,
                                        CleanSafety::safe, 500'000, false, true, kAtt}));
    // With two owners the label changes from a name to a count, and the sizes are summed: 1.5 MB +
    // 500 KB = 2 MB.
    screen.sync();
    EXPECT_EQ(accessible(apps, QAccessible::Name), QStringLiteral("2 open apps hold 2 MB"));
    // The doubled ampersand is the escaped form, which the menu draws as "AT&T".
    EXPECT_EQ(actionTexts(apps->menu()),
              (QStringList{QStringLiteral("Quit Editor · 1.5 MB"), QStringLiteral("Quit AT&&T · 500 KB")}));

    // Keeps items 0 and 1, which no app holds, so there is nothing to quit and the button goes
    // away.
    screen.candidates = fixture().mid(0, 2);
    screen.sync();
    EXPECT_FALSE(apps->isVisible());
}

// At the window's least width the bar gives way in order: the summary ends
// in "…" first; only when the menu still cannot fit does the app's name in
// it end in "…". The menu's indicator and " holds SIZE" always show, and no
// control of the bar is squeezed below the width it needs.
TEST(ReviewScreen, TheOpenAppsMenuKeepsItsIndicatorAndSizeWhenTheBarRunsShort) {
    struct Case {
        QString owner;
        int width;
        bool summaryShortened;
        bool nameShortened;
    };
    const QString longest = QStringLiteral("Visual Studio Code Insiders Portable Workstation Edition");
    // At 880 the short name leaves room for everything, the middle one costs the summary its full
    // text, and the longest also loses part of itself. The same longest name at 1600 shows that
    // lack of room, not the length of the name, causes the shortening.
    const Case cases[] = {
        {QStringLiteral("Editor"), 880, false, false},
        {QStringLiteral("Visual Studio Code Insiders Edition"), 880, true, false},
        {longest, 880, true, true},
        {longest, 1600, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner.toStdString() + " at " + std::to_string(c.width));
        const CleanActiveApp owner{QStringLiteral("com.example.owner"), c.owner};
        // A single held item of 1,600,000 bytes keeps the suffix at " holds 1.6 MB" in every case,
        // so the owner's name and the width are what vary.
        Screen screen(candidates({{home() + QStringLiteral("/.cache/held"), CleanGroup::developer, CleanSafety::safe,
                                   1'600'000, false, true, owner, std::nullopt, QStringLiteral("Held")}}));
        screen.harness.selection = {screen.candidates[0].id()};
        screen.free = 12'345'000'000;
        screen.sync();
        // Window and view are both given the size, and pending events run before any geometry is
        // read; otherwise the checks could see the earlier layout.
        screen.window()->resize(c.width, 610);
        screen.view().resize(c.width, 610);
        QCoreApplication::processEvents();

        ReviewTopBar* bar = screen.view().topBar();
        OpenAppsButton* apps = bar->openAppsButton();
        const QString label = c.owner + QStringLiteral(" holds 1.6 MB");
        // Accessible name and tool tip keep their full wording even when the drawn label is
        // shortened.
        EXPECT_EQ(accessible(apps, QAccessible::Name), label);
        EXPECT_EQ(apps->toolTip(), QStringLiteral("Quit an app to include the cache it holds"));
        const QString shown = apps->shownLabel();
        EXPECT_TRUE(shown.endsWith(QStringLiteral(" holds 1.6 MB"))) << shown.toStdString();
        // A shortened label no longer begins with the complete owner name, so this one comparison
        // covers both outcomes.
        EXPECT_EQ(shown.startsWith(c.owner), !c.nameShortened) << shown.toStdString();
        if (c.nameShortened) {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026) + QStringLiteral(" holds 1.6 MB"))) << shown.toStdString();
        }

        auto* selected = bar->findChild<ElidedText*>(QStringLiteral("selectedSummary"));
        auto* free = bar->findChild<ElidedText*>(QStringLiteral("freeSummary"));
        // The two parts are judged as one line: the ellipsis has to come at the very end of what
        // is shown, whichever part that falls in.
        const QString summary = selected->shownText() + free->shownText();
        EXPECT_EQ(summary.endsWith(QChar(0x2026)), c.summaryShortened) << summary.toStdString();
        // Guards the other direction: in the cases without shortening, both parts must be shown
        // exactly as set, and in the others something must really be missing.
        EXPECT_EQ(summary == selected->text() + free->text(), !c.summaryShortened) << summary.toStdString();

        // Each control at the width it needs (the menu's fits its label and
        // indicator), side by side inside the bar in their order.
        QWidget* title = bar->findChild<QWidget*>(QStringLiteral("reviewTitle"));
        QWidget* line = bar->findChild<QWidget*>(QStringLiteral("reviewSummary"));
        // An exact match, not a minimum: the button takes the width of the label it currently
        // shows, with no slack left beside a shortened name.
        EXPECT_EQ(apps->width(), apps->widthFor(shown));
        for (QWidget* control : {static_cast<QWidget*>(bar->backButton()), title, static_cast<QWidget*>(apps),
                                 static_cast<QWidget*>(bar->scanAgainButton())})
            EXPECT_GE(control->width(), control->sizeHint().width()) << control->objectName().toStdString();
        // QRect::right() is the last pixel inside the rectangle, so two widgets that touch differ
        // by one. The strict comparison allows that and rejects a shared pixel column.
        EXPECT_LT(bar->backButton()->geometry().right(), title->geometry().left());
        // Either the title or the summary may reach further right, so the menu is compared with
        // the farther edge of the two.
        EXPECT_LT(std::max(title->geometry().right(), line->geometry().right()), apps->geometry().left());
        EXPECT_LT(apps->geometry().right(), bar->scanAgainButton()->geometry().left());
        EXPECT_LE(bar->scanAgainButton()->geometry().right(), bar->width());
        // The last pixel column inside the line is width - 1; a part that reaches past it would be
        // cut off.
        for (ElidedText* part : line->findChildren<ElidedText*>())
            EXPECT_LE(part->geometry().right(), line->width() - 1);
    }
}

// A borderless menu button: the pointer over it changes none of its pixels,
// in either appearance.
TEST(ReviewScreen, TheOpenAppsMenuDrawsNothingUnderThePointer) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(rawValue(appearance).toStdString());
        Screen screen(fixture(), appearance);
        QToolButton* apps = screen.view().topBar()->openAppsButton();
        ASSERT_TRUE(apps->isVisible());
        // Over it and off it again, so that it has seen the pointer leave.
        QTest::mouseMove(apps, apps->rect().center());
        // Parks the pointer in the window's corner, away from the button. The wait lets the leave
        // event arrive before the baseline picture is taken.
        QTest::mouseMove(screen.window(), QPoint(2, 2));
        QTest::qWait(20);
        ASSERT_FALSE(apps->underMouse());
        // Takes in a margin of 4 pixels on each side, so a 100x24 button is grabbed as 108x32 and
        // a frame or glow just outside its edges would also show up.
        const QRect around(apps->mapTo(screen.window(), QPoint(-4, -4)), apps->size() + QSize(8, 8));
        // Pending events run first so that an outstanding repaint is in the picture. The fixed
        // 32-bit format without alpha makes the two images comparable by colour alone.
        const auto shot = [&] {
            QCoreApplication::processEvents();
            return screen.window()->grab(around).toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage away = shot();
        QTest::mouseMove(apps, apps->rect().center());
        QTest::qWait(20);
        // Without this the comparison could pass simply because the pointer never reached the
        // button.
        ASSERT_TRUE(apps->underMouse());
        EXPECT_EQ(shot(), away);
        QTest::mouseMove(screen.window(), QPoint(2, 2));
    }
}

TEST(ReviewScreen, SidebarCountsValuesAndFocus) {
    Screen screen(fixture());
    // Selects only the log, one of the three items in the app group.
    screen.harness.selection = {fixture()[3].id()};
    screen.sync();
    ReviewSidebar* sidebar = screen.view().sidebar();
    SidebarRow* app = sidebar->row(CleanGroup::app);
    SidebarRow* developer = sidebar->row(CleanGroup::developer);
    SidebarRow* managed = sidebar->row(CleanGroup::managed);
    // The fixture has nothing in this group, so its row is hidden.
    EXPECT_FALSE(sidebar->row(CleanGroup::trash)->isVisible());
    // The count covers the whole group, while the bytes cover the selected part. Editor and log
    // add up to 1.9 MB, yet 400 KB is shown because only the log is chosen.
    EXPECT_EQ(app->focusButton()->countText()->text(), QStringLiteral("3 items"));
    EXPECT_EQ(app->focusButton()->bytesText()->text(), QStringLiteral("400 KB"));
    EXPECT_EQ(accessible(app->focusButton(), QAccessible::Name), QStringLiteral("App caches"));
    // The total here is the items that can be selected. The editor's cache is held by its app and
    // Odd Cache is unavailable too, which leaves the log: 1 of 1, and hence a fully checked box.
    EXPECT_EQ(accessible(app->focusButton(), QAccessible::Value), QStringLiteral("1 of 1 selected"));
    EXPECT_EQ(app->checkBox()->state(), SelectionState::checked);
    EXPECT_EQ(accessible(app->checkBox(), QAccessible::Name), QStringLiteral("Select App caches"));
    EXPECT_EQ(developer->checkBox()->state(), SelectionState::unchecked);
    EXPECT_EQ(developer->focusButton()->bytesText()->text(), QStringLiteral("0 KB"));
    EXPECT_EQ(managed->focusButton()->countText()->text(), QStringLiteral("1 item"));
    // Nothing in the managed group can be selected, so a figure for selected bytes would have no
    // meaning; the text is hidden instead of reading "0 KB".
    EXPECT_FALSE(managed->focusButton()->bytesText()->isVisible());
    EXPECT_EQ(managed->checkBox()->state(), SelectionState::unavailable);
    EXPECT_FALSE(managed->checkBox()->isEnabled());

    // The first group shows until another is focused.
    EXPECT_TRUE(selectedTrait(app->focusButton()));
    EXPECT_EQ(screen.view().table()->title()->text(), QStringLiteral("App caches"));
    // Focusing a group changes which rows the table shows and leaves the selection alone; the
    // check box beside it, clicked further down, does the opposite.
    QTest::mouseClick(developer->focusButton(), Qt::LeftButton);
    EXPECT_EQ(screen.view().focusGroup(), CleanGroup::developer);
    EXPECT_EQ(screen.view().table()->title()->text(), QStringLiteral("Developer caches"));
    EXPECT_TRUE(selectedTrait(developer->focusButton()));
    EXPECT_FALSE(selectedTrait(app->focusButton()));

    QTest::mouseClick(developer->checkBox(), Qt::LeftButton);
    // The group's box takes in item 1 although it is marked for review, and the log from the other
    // group stays selected. The developer figure becomes 3 MB + 2 MB = 5 MB.
    EXPECT_EQ(screen.harness.selection, (QSet<QString>{fixture()[0].id(), fixture()[1].id(), fixture()[3].id()}));
    EXPECT_EQ(developer->focusButton()->bytesText()->text(), QStringLiteral("5 MB"));
}

TEST(ReviewScreen, TheSidebarIsRepaintedWholeWhenItsFiguresChange) {
    Screen screen(fixture());
    ReviewFooter* footer = screen.view().footer();
    ReviewSidebar* sidebar = screen.view().sidebar();
    // Each figure grows from "0 KB" to the bytes chosen and shrinks back.
    for (const CleanPreset preset : {CleanPreset::all, CleanPreset::none, CleanPreset::suggested, CleanPreset::none}) {
        // Each preset differs from the state before it, so each click has figures to redraw. All
        // gives 5 MB for developer and 400 KB for app caches, suggested gives 3 MB and 400 KB, and
        // none takes both back to "0 KB". A shrinking text is the case where old pixels could be
        // left behind.
        QTest::mouseClick(footer->preset(preset), Qt::LeftButton);
        const designtest::StaleArea stale = designtest::staleArea(screen.window());
        EXPECT_EQ(stale.pixels, 0) << "after " << footer->preset(preset)->text().toStdString() << ": "
                                   << stale.where.width() << "x" << stale.where.height() << " at " << stale.where.x()
                                   << "," << stale.where.y();
    }
    EXPECT_EQ(sidebar->row(CleanGroup::app)->focusButton()->bytesText()->text(), QStringLiteral("0 KB"));
}

// The header text named `text` in the table's column header.
KestrinText* columnHeading(const Screen& screen, const QString& text) {
    // Hidden texts are passed over, so a heading that exists but is not on show gives null, just
    // like a missing one.
    for (KestrinText* heading : screen.view().table()->findChildren<KestrinText*>())
        if (heading->text() == text && heading->isVisible()) return heading;
    return nullptr;
}

// Global coordinates let widgets with different parents, such as a heading and a cell in a row, be
// compared directly.
int leftOf(QWidget* widget) { return widget->mapToGlobal(QPoint(0, 0)).x(); }
// This is one past the last pixel, unlike QRect::right(): a widget at 100 that is 50 wide gives
// 150.
int rightOf(QWidget* widget) { return widget->mapToGlobal(QPoint(widget->width(), 0)).x(); }

TEST(ReviewScreen, ColumnHeadingsStandOverTheirColumnsWithOrWithoutAScrollBar) {
    struct Case {
        QSize window;
        int rows;
        bool scrolls;
    };
    // Three rows fit at both window sizes and forty do not. A scroll bar takes width from the
    // rows, and the headings have to move with them.
    const Case cases[] = {
        {{1200, 772}, 3, false},
        {{1000, 700}, 3, false},
        {{1200, 772}, 40, true},
        {{1000, 700}, 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width() << "x" << c.window.height() << ", " << c.rows << " rows");
        QList<Item> items;
        // Each size is one byte smaller than the one before (3,000,000, then 2,999,999), so the
        // list is already in order of size, with no ties.
        for (int i = 0; i < c.rows; ++i)
            items.append({QStringLiteral("/h/cache/%1").arg(i), CleanGroup::developer, CleanSafety::safe, 3'000'000 - i});
        Screen screen(candidates(items));
        screen.window()->resize(c.window);
        screen.view().resize(c.window);
        QApplication::processEvents();
        CandidateList* list = screen.view().table()->list();
        // Makes sure the case really has, or lacks, the scroll bar it is meant to cover before
        // positions are compared.
        ASSERT_EQ(list->verticalScrollBar()->isVisible(), c.scrolls);
        CandidateRow* row = list->visibleRows().first();
        KestrinText* status = columnHeading(screen, QStringLiteral("STATUS"));
        KestrinText* size = columnHeading(screen, QStringLiteral("SIZE"));
        ASSERT_TRUE(status && size);
        // STATUS starts where the statuses start; SIZE ends where the sizes end.
        EXPECT_NEAR(leftOf(status), leftOf(row->statusText()), 1);
        // One pixel of difference is allowed, enough for rounding but not for a heading shifted by
        // a scroll bar's width.
        EXPECT_NEAR(rightOf(size), rightOf(row->sizeText()), 1);
    }
}

TEST(ReviewScreen, CoverageNoteAndItsSheet) {
    Screen screen(fixture());
    EXPECT_TRUE(screen.view().sidebar()->coverage()->isVisible());  // the partial "Odd Cache"
    auto* label = screen.view().sidebar()->coverage()->findChild<KestrinText*>(QStringLiteral("coverageLabel"));
    EXPECT_EQ(label->text(), QStringLiteral("Some sizes are estimated or incomplete."));
    auto* show = screen.view().sidebar()->coverage()->findChild<PlainTextButton*>(QStringLiteral("showLocations"));
    // An incomplete size alone names no location that failed, so there is nothing for the button
    // to open yet.
    EXPECT_FALSE(show->isVisible());

    // Error 13 in the POSIX domain is a denied permission. It adds the sentence about Full Disk
    // Access and gives the sheet a location to list, which brings the button into view.
    screen.report.issues = {issue(QStringLiteral("~/Library/Caches/com.example.locked"),
                                  QStringLiteral("Permission denied"), CleanScanIssue::posixErrorDomain(), 13)};
    screen.sync();
    EXPECT_EQ(label->text(),
              QStringLiteral("Some sizes are estimated or incomplete. 1 locations need Full Disk Access."));
    ASSERT_TRUE(show->isVisible());
    QTest::mouseClick(show, Qt::LeftButton);
    ASSERT_TRUE(screen.view().showingScanDetails());
}

TEST(ReviewScreen, RowsShowStatusSizeAndToggleFromAnywhere) {
    Screen screen(fixture());
    CandidateRow* editor = rowFor(screen, QStringLiteral("Editor"));
    CandidateRow* log = rowFor(screen, QStringLiteral("editor.log.1"));
    CandidateRow* odd = rowFor(screen, QStringLiteral("Odd Cache"));
    ASSERT_TRUE(editor && log && odd);
    // The owner takes the place of the safety label: the item is safe, but it cannot be selected
    // while its app is open.
    EXPECT_EQ(editor->statusText()->text(), QStringLiteral("Open in Editor"));
    EXPECT_EQ(editor->checkBox()->state(), SelectionState::unavailable);
    EXPECT_EQ(log->statusText()->text(), QStringLiteral("Safe"));
    // Zero bytes together with a partial size means the size was not found out, so the row must
    // not claim "0 KB".
    EXPECT_EQ(odd->sizeText()->text(), QStringLiteral("Unknown"));
    EXPECT_EQ(odd->checkBox()->state(), SelectionState::unavailable);
    EXPECT_EQ(accessible(log->checkBox(), QAccessible::Name), QStringLiteral("Select editor.log.1"));
    // The description carries the path in its display form, so the expected value goes through the
    // same function and is not spelled out here.
    EXPECT_EQ(accessible(log->checkBox(), QAccessible::Description),
              CleanScanner::displayPath(fixture()[3].id()));
    EXPECT_EQ(accessible(log->actionsButton(), QAccessible::Name), QStringLiteral("Actions for editor.log.1"));

    // A click on the path text, far from the mark, toggles the row.
    ElidedText* path = log->pathText();
    // The path text lies inside the check box, as mapTo() needs an ancestor, so its centre can be
    // expressed in the box's coordinates and the click sent to the box at that point.
    QTest::mouseClick(log->checkBox(), Qt::LeftButton, {},
                      path->mapTo(log->checkBox(), path->rect().center()));
    EXPECT_EQ(screen.harness.selection, QSet<QString>{fixture()[3].id()});
    // The click wrote the selection and so synced the view; the row is looked up again in case the
    // list has put another widget in its place.
    log = rowFor(screen, QStringLiteral("editor.log.1"));
    EXPECT_EQ(log->checkBox()->state(), SelectionState::checked);
    // The second click lands on the size text at the other end of the row and must undo the first.
    QTest::mouseClick(log->checkBox(), Qt::LeftButton, {},
                      log->sizeText()->mapTo(log->checkBox(), log->sizeText()->rect().center()));
    EXPECT_TRUE(screen.harness.selection.isEmpty());
}

TEST(ReviewScreen, ARowShowsTheCharacterThatWouldReorderItsName) {
    // U+202E makes the text after it display from right to left, so "gpj.deb" would be drawn as
    // "bed.jpg" and the file would pass for a picture.
    const QString name = QStringLiteral("rtl\u202Egpj.deb");
    // A running AppImage holds itself: its owner is named by its file.
    const QString appImage = QStringLiteral("Obs\u202EgamIppA.AppImage");
    const CleanActiveApp owner{QString(), appImage};
    Screen screen(candidates({{home() + QStringLiteral("/Downloads/") + name, CleanGroup::installers,
                               CleanSafety::review, 1000, false, true, std::nullopt, std::nullopt, name},
                              {home() + QStringLiteral("/Downloads/") + appImage, CleanGroup::installers,
                               CleanSafety::review, 45'000, false, true, owner, std::nullopt, appImage}}));
    CandidateRow* row = rowFor(screen, name);
    ASSERT_NE(row, nullptr);
    // Read as written, not as "rtlbed.jpg".
    EXPECT_TRUE(row->pathText()->text().endsWith(QStringLiteral("/Downloads/rtl\\u202egpj.deb")))
        << row->pathText()->text().toStdString();
    // Checks the drawn text separately from the stored one, as shortening produces a string of its
    // own.
    EXPECT_FALSE(row->pathText()->shownText().contains(QChar(0x202E)));
    // The spoken texts need the same treatment as the visible one, so the name, the description
    // and the actions button are each checked.
    EXPECT_EQ(accessible(row->checkBox(), QAccessible::Name), QStringLiteral("Select rtl\\u202egpj.deb"));
    EXPECT_TRUE(accessible(row->checkBox(), QAccessible::Description)
                    .endsWith(QStringLiteral("/Downloads/rtl\\u202egpj.deb")));
    EXPECT_EQ(accessible(row->actionsButton(), QAccessible::Name), QStringLiteral("Actions for rtl\\u202egpj.deb"));

    // The doubled backslash puts six plain characters, from the backslash to the "e", in the
    // string in place of the control character.
    const QString written = QStringLiteral("Obs\\u202egamIppA.AppImage");
    // Looked up by the raw name: the escaping belongs to the display, and the candidate's title
    // keeps the character as it is.
    CandidateRow* held = rowFor(screen, appImage);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->statusText()->text(), QStringLiteral("Open in ") + written);
    // The owner's name is escaped here too, both in the button's label and in the menu entry.
    QToolButton* apps = screen.view().topBar()->openAppsButton();
    EXPECT_EQ(accessible(apps, QAccessible::Name), written + QStringLiteral(" holds 45 KB"));
    EXPECT_EQ(actionTexts(apps->menu()), QStringList{QStringLiteral("Quit ") + written + QStringLiteral(" · 45 KB")});
}

// The status column is one line 120 points wide: an owner's long name ends
// in "…" inside it, never cut mid-letter at its edge; a short one is whole.
TEST(ReviewScreen, AnOwnersLongNameEndsInAnEllipsisInsideTheStatusColumn) {
    struct Case {
        QString owner;
        bool shortened;
    };
    const Case cases[] = {
        {QStringLiteral("Zed"), false},
        {QStringLiteral("Visual Studio Code Insiders Edition"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner.toStdString());
        const CleanActiveApp owner{QStringLiteral("com.example.owner"), c.owner};
        Screen screen(candidates({{home() + QStringLiteral("/.cache/held"), CleanGroup::developer,
                                   CleanSafety::safe, 1'000'000, false, true, owner, std::nullopt,
                                   QStringLiteral("Held")}}));
        CandidateRow* row = rowFor(screen, QStringLiteral("Held"));
        ASSERT_NE(row, nullptr);
        ElidedText* status = row->statusText();
        // "Open in " counts towards the width of the column, so the owner's name gets only what is
        // left after it.
        const QString whole = QStringLiteral("Open in ") + c.owner;
        EXPECT_EQ(status->text(), whole);
        const QString shown = status->shownText();
        EXPECT_EQ(shown.endsWith(QChar(0x2026)), c.shortened) << shown.toStdString();
        EXPECT_EQ(shown == whole, !c.shortened);
        // The prefix must survive, which means the ellipsis cuts the name and not the words that
        // explain it.
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Open in "))) << shown.toStdString();
        // What is drawn fits the widget, and the widget its column.
        EXPECT_LE(status->fontMetrics().horizontalAdvance(shown), status->width());
        EXPECT_LE(status->width(), CandidateRow::statusWidth);
        // The accessible name keeps the full owner even where the drawn text is shortened.
        EXPECT_EQ(accessible(status, QAccessible::Name), whole);
    }
}

TEST(ReviewScreen, RowMenusByKindOfItem) {
    Screen screen(fixture());
    QString revealed;
    // The replacement notes the path and opens nothing. It refers to a local variable, so it has
    // to be taken out again before the test returns.
    PageBlocksTesting::setRevealer([&](const QString& path) { revealed = path; });

    CandidateRow* log = rowFor(screen, QStringLiteral("editor.log.1"));
    // The log has no type, so there is no entry for keeping every item of its kind.
    EXPECT_EQ(actionTexts(log->actionsButton()->menu()),
              (QStringList{QStringLiteral("Always keep this"), QStringLiteral("Reveal in Finder"),
                           QStringLiteral("Copy Path")}));
    action(log->actionsButton()->menu(), QStringLiteral("Reveal in Finder"))->trigger();
    EXPECT_EQ(revealed, fixture()[3].id());
    action(log->actionsButton()->menu(), QStringLiteral("Copy Path"))->trigger();
    // The full path is copied, not the shortened form that a row may display.
    EXPECT_EQ(QApplication::clipboard()->text(), fixture()[3].id());
    // The exclusion is recorded and not applied, so the fixture's rows remain available for the
    // steps below.
    action(log->actionsButton()->menu(), QStringLiteral("Always keep this"))->trigger();
    EXPECT_EQ(screen.harness.exclusions, QStringList{fixture()[3].id()});

    // No identity: no reveal.
    CandidateRow* odd = rowFor(screen, QStringLiteral("Odd Cache"));
    EXPECT_EQ(actionTexts(odd->actionsButton()->menu()),
              (QStringList{QStringLiteral("Always keep this"), QStringLiteral("Copy Path")}));

    // The pip row exists only once its group is on show, so the focus has to change before
    // rowFor() can find it.
    QTest::mouseClick(screen.view().sidebar()->row(CleanGroup::developer)->focusButton(), Qt::LeftButton);
    CandidateRow* pip = rowFor(screen, QStringLiteral("pip Cache"));
    EXPECT_EQ(actionTexts(pip->actionsButton()->menu()),
              (QStringList{QStringLiteral("Always keep this"), QStringLiteral("Always keep every “pip Cache”"),
                           QStringLiteral("Reveal in Finder"), QStringLiteral("Copy Path")}));
    action(pip->actionsButton()->menu(), QStringLiteral("Always keep every “pip Cache”"))->trigger();
    // An exclusion by type carries the "type:" prefix, which tells it apart from the plain path
    // recorded for a single item.
    EXPECT_EQ(screen.harness.exclusions.last(), QStringLiteral("type:pip Cache"));

    // Managed: neither keep item.
    QTest::mouseClick(screen.view().sidebar()->row(CleanGroup::managed)->focusButton(), Qt::LeftButton);
    CandidateRow* vm = rowFor(screen, QStringLiteral("Parallels VM"));
    EXPECT_EQ(actionTexts(vm->actionsButton()->menu()),
              (QStringList{QStringLiteral("Reveal in Finder"), QStringLiteral("Copy Path")}));
    // Drops the function that refers to the local string before that string goes out of scope.
    PageBlocksTesting::setRevealer({});
}

TEST(ReviewScreen, FooterPresetsAndRemoveButton) {
    Screen screen(fixture());
    ReviewFooter* footer = screen.view().footer();
    EXPECT_EQ(footer->count()->text(), QStringLiteral("0 selected"));
    // With nothing selected the button explains what to do, and it is disabled because there is
    // nothing to remove.
    EXPECT_EQ(footer->removeButton()->text(), QStringLiteral("Select items to clean"));
    EXPECT_FALSE(footer->removeButton()->isEnabled());
    // An empty selection matches the "none" preset. The preset in force is marked and disabled,
    // since choosing it again would change nothing.
    EXPECT_TRUE(footer->preset(CleanPreset::none)->isActive());
    EXPECT_FALSE(footer->preset(CleanPreset::none)->isEnabled());
    EXPECT_TRUE(selectedTrait(footer->preset(CleanPreset::none)));
    EXPECT_EQ(accessible(footer->preset(CleanPreset::suggested), QAccessible::Name),
              QStringLiteral("Select the suggested items"));
    EXPECT_EQ(footer->preset(CleanPreset::all)->text(), QStringLiteral("ALL"));

    QTest::mouseClick(footer->preset(CleanPreset::suggested), Qt::LeftButton);
    // Suggested leaves out item 1, which is marked for review, item 2, which is held by an app,
    // and the managed and unknown ones. That leaves 3 MB + 400 KB = 3.4 MB.
    EXPECT_EQ(screen.harness.selection, (QSet<QString>{fixture()[0].id(), fixture()[3].id()}));
    EXPECT_TRUE(footer->preset(CleanPreset::suggested)->isActive());
    EXPECT_FALSE(footer->preset(CleanPreset::none)->isActive());
    EXPECT_EQ(footer->count()->text(), QStringLiteral("2 selected"));
    EXPECT_EQ(footer->removeButton()->text(), QStringLiteral("Delete 3.4 MB"));
    QTest::mouseClick(footer->removeButton(), Qt::LeftButton);
    // One click must ask for exactly one removal; the size is asserted because the next lines read
    // the first entry.
    ASSERT_EQ(screen.harness.removals.size(), 1);
    EXPECT_EQ(urls(screen.harness.removals.first()), screen.harness.selection);
    // Report order, largest first, whatever order the set keeps.
    EXPECT_EQ(screen.harness.removals.first().first().id(), fixture()[0].id());

    QTest::mouseClick(footer->preset(CleanPreset::all), Qt::LeftButton);
    // All adds item 1 to the two suggested ones. The held, managed and unknown items stay out, so
    // the count is 3 of 6.
    EXPECT_EQ(footer->count()->text(), QStringLiteral("3 selected"));
    EXPECT_TRUE(footer->preset(CleanPreset::all)->isActive());
}

TEST(ReviewScreen, BusyDisablesEveryChangeButKeepsFocusAndDetails) {
    Screen screen(fixture());
    // The issue is there for the end of the test: without one the button that opens the details
    // would be hidden.
    screen.report.issues = {issue(QStringLiteral("~/x"), QStringLiteral("Timed out"), std::nullopt, std::nullopt)};
    screen.harness.selection = {fixture()[0].id()};
    screen.outcome = QStringLiteral("1 item deleted.");
    screen.sync();
    QLabel* outcome = screen.view().table()->list()->outcome();
    EXPECT_TRUE(outcome->isVisible());
    EXPECT_EQ(outcome->text(), QStringLiteral("1 item deleted."));

    screen.busy = true;
    // Clearing the outcome as cleaning starts makes the footer fall back to the plain "Cleaning…".
    screen.outcome.reset();
    screen.sync();
    auto* title = screen.view().findChild<KestrinText*>(QStringLiteral("reviewTitle"));
    EXPECT_EQ(title->text(), QStringLiteral("Cleaning"));
    EXPECT_FALSE(screen.view().topBar()->backButton()->isEnabled());
    EXPECT_FALSE(screen.view().topBar()->scanAgainButton()->isEnabled());
    EXPECT_FALSE(screen.view().topBar()->openAppsButton()->isEnabled());
    for (const CleanPreset preset : allCleanPresets) EXPECT_FALSE(screen.view().footer()->preset(preset)->isEnabled());
    EXPECT_FALSE(screen.view().sidebar()->row(CleanGroup::app)->checkBox()->isEnabled());
    // Looking at another group changes nothing on disk or in the selection, so it stays possible
    // during the removal.
    EXPECT_TRUE(screen.view().sidebar()->row(CleanGroup::developer)->focusButton()->isEnabled());
    // No group has been focused yet, so these are the rows of the app group.
    for (CandidateRow* row : screen.view().table()->list()->visibleRows()) {
        EXPECT_FALSE(row->checkBox()->isEnabled());
        EXPECT_FALSE(row->actionsButton()->isEnabled());
    }
    EXPECT_FALSE(screen.view().footer()->removeButton()->isVisible());
    EXPECT_TRUE(screen.view().footer()->progress()->isVisible());
    EXPECT_EQ(screen.view().footer()->progressText()->text(), QStringLiteral("Cleaning…"));
    EXPECT_FALSE(outcome->isVisible());

    // While busy, the same field carries progress instead of a result: its text belongs in the
    // footer, and the label in the list stays hidden.
    screen.outcome = QStringLiteral("Cleaning 1 of 1 · pip Cache");
    screen.sync();
    EXPECT_EQ(screen.view().footer()->progressText()->text(), QStringLiteral("Cleaning 1 of 1 · pip Cache"));
    // The text has become longer; the progress area must not grow beyond its limit because of it.
    EXPECT_LE(screen.view().footer()->progress()->width(), ReviewFooter::progressWidth);
    EXPECT_FALSE(outcome->isVisible());

    // Uses the two things left enabled, to show that they still work and do not merely look
    // enabled.
    QTest::mouseClick(screen.view().sidebar()->row(CleanGroup::developer)->focusButton(), Qt::LeftButton);
    EXPECT_EQ(screen.view().table()->title()->text(), QStringLiteral("Developer caches"));
    auto* show = screen.view().sidebar()->coverage()->findChild<PlainTextButton*>(QStringLiteral("showLocations"));
    ASSERT_TRUE(show->isEnabled());
    QTest::mouseClick(show, Qt::LeftButton);
    EXPECT_TRUE(screen.view().showingScanDetails());
}

TEST(ReviewScreen, NoCandidatesShowTheEmptyState) {
    Screen screen({});
    // The empty state takes the place of the sidebar, while the top bar and the footer remain in
    // use.
    EXPECT_TRUE(screen.view().emptyState()->isVisible());
    EXPECT_FALSE(screen.view().sidebar()->isVisible());
    EXPECT_TRUE(screen.view().topBar()->isVisible());
    auto* selected = screen.view().findChild<ElidedText*>(QStringLiteral("selectedSummary"));
    EXPECT_EQ(selected->text(), QStringLiteral("0 KB selected"));
    EXPECT_TRUE(screen.view().footer()->preset(CleanPreset::none)->isActive());

    // The focused group empties, then returns.
    screen.candidates = fixture();
    screen.sync();
    QTest::mouseClick(screen.view().sidebar()->row(CleanGroup::managed)->focusButton(), Qt::LeftButton);
    // Keeps items 0 to 3 and so drops the managed one. The focused group has no rows left, and the
    // table falls back to the first group that has some.
    screen.candidates = fixture().mid(0, 4);
    screen.sync();
    EXPECT_EQ(screen.view().table()->title()->text(), QStringLiteral("App caches"));
    // The choice of group was kept during the fallback, so the managed group, titled "Size only",
    // shows again without another click.
    screen.candidates = fixture();
    screen.sync();
    EXPECT_EQ(screen.view().table()->title()->text(), QStringLiteral("Size only"));
}

TEST(ReviewScreen, OnlyTheRowsInViewAreMade) {
    QList<Item> items;
    // Numbers are padded to five digits, so the first title is "00000" and the last "02999". Sizes
    // fall by one byte per item and keep the rows in that same order.
    for (int i = 0; i < 3000; ++i)
        items.append({QStringLiteral("/h/cache/%1").arg(i, 5, 10, QLatin1Char('0')), CleanGroup::developer,
                      CleanSafety::safe, 3'000'000 - i});
    Screen screen(candidates(items));
    CandidateList* list = screen.view().table()->list();
    EXPECT_EQ(list->rowCount(), 3000);
    // The bounds are loose because the number of rows in view depends on their height; what counts
    // is that it stays far below 3000.
    const qsizetype shown = list->visibleRows().size();
    EXPECT_GT(shown, 5);
    EXPECT_LT(shown, 40);
    EXPECT_EQ(list->visibleRows().first()->candidate().rule.title, QStringLiteral("00000"));

    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    EXPECT_EQ(list->visibleRows().last()->candidate().rule.title, QStringLiteral("02999"));
    // Counts the row widgets that exist, hidden ones included. After a jump to the end there may
    // be at most two more than were first in view, so rows that scroll away must be reused or
    // deleted.
    EXPECT_LE(list->findChildren<CandidateRow*>().size(), shown + 2);

    // A toggle far down the list keeps the place.
    const int position = list->verticalScrollBar()->value();
    QTest::mouseClick(list->visibleRows().last()->checkBox(), Qt::LeftButton);
    EXPECT_TRUE(screen.harness.selection.contains(QStringLiteral("/h/cache/02999")));
    EXPECT_EQ(list->verticalScrollBar()->value(), position);
    EXPECT_EQ(list->visibleRows().last()->checkBox()->state(), SelectionState::checked);
}

}  // namespace

namespace {

// Tab goes through the review in the order it reads: the top bar, the
// sidebar, every row of the group (forty here, most of them made only as
// Tab reaches them), the footer, and round to the top bar again.
TEST(ReviewScreen, TabFollowsTheReadingOrderThroughEveryRow) {
    // The two-digit numbers, pkg-01 to pkg-40, let the first and last names reached be checked
    // exactly.
    QList<Item> items;
    for (int i = 0; i < 40; ++i)
        items.append({QStringLiteral("/h/Downloads/pkg-%1.deb").arg(i + 1, 2, 10, QLatin1Char('0')),
                      CleanGroup::installers, CleanSafety::safe, 3'000'000 - i});
    Screen screen(candidates(items));
    screen.window()->activateWindow();
    // Keyboard focus depends on the window being active, and activation may arrive late, so the
    // test waits for it before it sets the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.window()));
    CleanReviewView& view = screen.view();
    QWidget* start = view.topBar()->backButton();
    start->setFocus(Qt::TabFocusReason);

    // Asks about the list and not the whole table, so a stop elsewhere in the table is reported as
    // "elsewhere" and fails the comparison.
    const auto region = [&view](const QWidget* widget) {
        if (view.topBar()->isAncestorOf(widget)) return QStringLiteral("top bar");
        if (view.sidebar()->isAncestorOf(widget)) return QStringLiteral("sidebar");
        if (view.table()->list()->isAncestorOf(widget)) return QStringLiteral("rows");
        if (view.footer()->isAncestorOf(widget)) return QStringLiteral("footer");
        return QStringLiteral("elsewhere");
    };
    QStringList regions{region(start)};
    QStringList checks;
    // The limit ends the loop if Tab never comes back to the start. Even two stops in each of the
    // 40 rows make 80 steps, well below 200.
    for (int step = 0; step < 200; ++step) {
        QWidget* focus = screen.window()->focusWidget();
        QTest::keyClick(focus, Qt::Key_Tab);
        focus = screen.window()->focusWidget();
        if (focus == start) break;
        // Notes a region only when it changes. Leaving the rows and coming back would add a second
        // "rows" entry, so the final comparison also proves that each region is passed in one go.
        if (regions.last() != region(focus)) regions.append(region(focus));
        // Counts the check boxes by their accessible names and ignores other stops inside a row.
        if (focus->accessibleName().startsWith(QStringLiteral("Select pkg-"))) checks.append(focus->accessibleName());
    }
    // Tells a completed round from a loop that merely ran out of steps.
    EXPECT_EQ(screen.window()->focusWidget(), start);
    EXPECT_EQ(regions, (QStringList{"top bar", "sidebar", "rows", "footer"}));
    // Exactly 40 means that no row was skipped or visited twice, and it makes sure there is a
    // first and a last name to read.
    ASSERT_EQ(checks.size(), 40);
    EXPECT_EQ(checks.first(), QStringLiteral("Select pkg-01.deb"));
    EXPECT_EQ(checks.last(), QStringLiteral("Select pkg-40.deb"));
}

}  // namespace
