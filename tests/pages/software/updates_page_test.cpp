/*
 * Drives Homebrew package updates, first through the upgrade action alone and then through the
 * page that lists the packages. The upgrade tests put a shell script in the place of `brew`, raise
 * a confirmation, confirm it, wait until the workspace is idle and then read the script's call
 * log, the status line and the package lists. The page tests publish a PackageUpdates value in the
 * workspace and look at the rows and texts that follow from it. That value is the state both sides
 * share: a successful upgrade takes the package out of it, and the page shows what is left. The
 * script has to exist before an upgrade is raised, because the raise is refused when no brew is
 * found.
 */
#include "tests/pages/software/software_fixture.h"

#include "design/kestrin_text.h"
#include "pages/software/package_upgrade.h"
#include "pages/software/software_pages.h"
#include "pages/software/updates_page.h"
#include "tests/support/fixture_tree.h"
#include "workspace/page_area.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

using softwaretest::SoftwareTest;

// Versions are fixed at 1.0 installed and 2.0 current, since these tests turn on the name and the
// pin. Cases about versions build their PackageUpdate by hand.
PackageUpdate package(const QString& name, bool pinned = false) {
    return PackageUpdate{name, {QStringLiteral("1.0")}, QStringLiteral("2.0"), pinned};
}

// Both paths are empty until writeBrew sets them. recordedCalls copes with that, because a file
// without a name does not open and reads as no calls; brewPrints does not, so it has to come after
// writeBrew.
class UpgradeTest : public SoftwareTest {
protected:
    // A brew under the system root that records its calls in
    // `calls` and answers `brew upgrade` with the file `output` and `status`.
    void writeBrew(int status) {
        calls = home.root() + QStringLiteral("/brew-calls");
        output = home.root() + QStringLiteral("/brew-output");
        // Gives `cat` a file to read when the test prints nothing; without it the script would
        // write an error of its own. A file that is already there is left alone, so its text
        // survives another writeBrew.
        if (!QFile::exists(output)) testsupport::writeFile(output, QByteArray());
        // `echo "$@"` joins the arguments with spaces, so one call becomes one log line: `brew
        // upgrade --formula wget` is recorded as `upgrade --formula wget`. The log is appended to,
        // which keeps earlier calls when a test updates twice. A subcommand other than `upgrade`
        // is logged as well and then exits 1, so a stray call shows up in the comparisons.
        writeScript(system(QStringLiteral("/usr/local/bin/brew")), "echo \"$@\" >> '" + QFile::encodeName(calls) + "'\n" +
                                       "if [ \"$1\" = upgrade ]; then cat '" + QFile::encodeName(output) + "'; exit " +
                                       QByteArray::number(status) + "; fi\nexit 1\n");
    }
    void brewPrints(const QString& text) { testsupport::writeFile(output, text.toUtf8()); }
    // The script creates the log at its first call, so a log that does not open means that nothing
    // ran. Skipping empty parts drops the piece after the last line feed; one call therefore gives
    // a list of one entry, not two.
    QStringList recordedCalls() const {
        QFile file(calls);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // wget and jq as formulae; a cask also named wget, and firefox.
    void listOutdated() {
        PackageUpdates updates;
        // The name wget stands in both lists so that a removal by name alone, without regard to
        // the kind, would be noticed.
        updates.formulae = {package(QStringLiteral("wget")), package(QStringLiteral("jq"))};
        updates.casks = {package(QStringLiteral("wget")), package(QStringLiteral("firefox"))};
        workspace().packageUpdates.set(updates);
    }
    static QStringList names(const QList<PackageUpdate>& packages) {
        QStringList list;
        for (const PackageUpdate& update : packages) list << update.name;
        return list;
    }
    // Raises the confirmation for `name` of `kind`, confirms it and waits.
    void update(const QString& name, const QString& kind) {
        // The upgrade needs only an equal-named package, not the listed object. A failed ASSERT in
        // here returns from this helper and not from the test that called it, so the caller's own
        // expectations still run afterwards.
        actions().upgrade(package(name), kind);
        ASSERT_TRUE(workspace().pending().has_value());
        confirm();
        ASSERT_TRUE(waitUntilIdle());
    }

    QString calls;
    QString output;
};

TEST_F(UpgradeTest, ASuccessRemovesThePackageOfItsKindAndQuotesTheLast1300Characters) {
    writeBrew(0);
    // One visible character made of five code points, or eight UTF-16 units. The limit of 1300
    // counts such clusters: this one plus 1299 times y is exactly 1300, although the string has
    // 1307 units. A cut by units would start inside the last emoji.
    const QString family = QStringLiteral("👨‍👩‍👧");
    const QString tail = family + QString(1299, u'y');
    // The closing line feed has to be trimmed before the tail is measured. Counted in, it would
    // take one of the 1300 places and push the family out of the quoted text.
    brewPrints(QStringLiteral("==> Upgrading wget\n") + QString(3000, u'x') + tail + u'\n');
    listOutdated();

    actions().upgrade(package(QStringLiteral("wget")), PackageKind::formula);
    ASSERT_TRUE(workspace().pending().has_value());
    EXPECT_EQ(workspace().pending()->title, QStringLiteral("Update wget?"));
    EXPECT_EQ(workspace().pending()->message,
              QStringLiteral("Homebrew may download dependencies or ask you to finish an installer in Terminal."));
    EXPECT_EQ(workspace().pending()->actionTitle, QStringLiteral("Update"));
    EXPECT_TRUE(recordedCalls().isEmpty());  // nothing runs before the confirmation
    confirm();
    ASSERT_TRUE(waitUntilIdle());

    // One call for the whole flow, with the kind turned into its option. The exact list also shows
    // that no other brew command ran along with it.
    EXPECT_EQ(recordedCalls(), QStringList{QStringLiteral("upgrade --formula wget")});
    EXPECT_EQ(workspace().statusLine(), tail);
    EXPECT_EQ(names(workspace().packageUpdates()->formulae), QStringList{QStringLiteral("jq")});
    EXPECT_EQ(names(workspace().packageUpdates()->casks), (QStringList{QStringLiteral("wget"), QStringLiteral("firefox")}));
    EXPECT_TRUE(logLines().isEmpty());

    // A cask goes from the casks alone; a silent success says so.
    brewPrints(QString());
    update(QStringLiteral("wget"), PackageKind::cask);
    EXPECT_EQ(workspace().statusLine(), QStringLiteral("Homebrew updated wget."));
    EXPECT_EQ(names(workspace().packageUpdates()->casks), QStringList{QStringLiteral("firefox")});
    EXPECT_EQ(names(workspace().packageUpdates()->formulae), QStringList{QStringLiteral("jq")});
    // The log still holds the formula call from the first half, so the cask call is looked for at
    // the end.
    EXPECT_EQ(recordedCalls().last(), QStringLiteral("upgrade --cask wget"));
}

TEST_F(UpgradeTest, AFailureKeepsThePackageListed) {
    writeBrew(1);
    listOutdated();
    brewPrints(QStringLiteral("==> Downloading https://example.invalid/firefox-123.0.dmg\nError: download failed\n"));
    update(QStringLiteral("firefox"), PackageKind::cask);
    // This output is shorter than the limit, so it is quoted from its first line on. The line feed
    // between the two lines stays and the one at the end goes.
    EXPECT_EQ(workspace().statusLine(),
              QStringLiteral("==> Downloading https://example.invalid/firefox-123.0.dmg\nError: download failed"));
    EXPECT_EQ(names(workspace().packageUpdates()->casks), (QStringList{QStringLiteral("wget"), QStringLiteral("firefox")}));

    // One that printed nothing still reads as a failure.
    brewPrints(QString());
    update(QStringLiteral("firefox"), PackageKind::cask);
    EXPECT_EQ(workspace().statusLine(), QStringLiteral("Homebrew could not update firefox."));
    EXPECT_EQ(workspace().packageUpdates()->casks.size(), 2);
    // A failure does not stand in the way of another try: both confirmations reached brew.
    EXPECT_EQ(recordedCalls().size(), 2);
}

TEST_F(UpgradeTest, RefusedUpgradesAskNothingAndRunNothing) {
    listOutdated();
    // Has to come before writeBrew, while no brew exists under the system root. The later cases
    // have a working one, so there only the package or the kind can be the reason for the refusal.
    actions().upgrade(package(QStringLiteral("wget")), PackageKind::formula);
    EXPECT_FALSE(workspace().pending().has_value()) << "no brew";

    writeBrew(0);
    // Each case breaks one rule: a pinned package, a name with a space, a name that brew would
    // read as an option, and a kind that is neither formula nor cask. The kind is a plain string
    // that ends up as an argument, so it is checked as strictly as the name.
    struct Case {
        PackageUpdate update;
        QString kind;
    } cases[] = {
        {package(QStringLiteral("node"), true), PackageKind::formula},
        {package(QStringLiteral("my package")), PackageKind::formula},
        {package(QStringLiteral("-rf")), PackageKind::formula},
        {package(QStringLiteral("wget")), QStringLiteral("--force")},
    };
    for (const Case& c : cases) {
        actions().upgrade(c.update, c.kind);
        EXPECT_FALSE(workspace().pending().has_value()) << c.update.name.toStdString();
    }
    EXPECT_TRUE(recordedCalls().isEmpty());
}

TEST_F(UpgradeTest, TheConfirmationRunsWhatWasRaised) {
    writeBrew(0);
    listOutdated();
    // Raising settles both the brew to run and its arguments. What changes between here and
    // confirm() must not redirect the command the user was asked about.
    actions().upgrade(package(QStringLiteral("jq")), PackageKind::formula);
    // A brew that would now be found first, and a new check, change nothing
    // about the confirmation already raised.
    const QString laterCalls = home.root() + QStringLiteral("/brew-calls-later");
    // This script would succeed, since it ends with the status of `echo`. Only its separate log
    // can show that the wrong brew was called.
    writeScript(system(QStringLiteral("/opt/homebrew/bin/brew")), "echo \"$@\" >> '" + QFile::encodeName(laterCalls) + "'\n");
    PackageUpdates fresh;
    fresh.formulae = {package(QStringLiteral("jq")), package(QStringLiteral("curl"))};
    workspace().packageUpdates.set(fresh);
    confirm();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(recordedCalls(), QStringList{QStringLiteral("upgrade --formula jq")});
    EXPECT_FALSE(QFile::exists(laterCalls));
    // The package is removed from the list as it stands when the upgrade ends, here jq and curl,
    // which leaves curl. Writing back a list remembered from the raise would bring wget back and
    // lose curl.
    EXPECT_EQ(names(workspace().packageUpdates()->formulae), QStringList{QStringLiteral("curl")});
}

// Adds the real window to the upgrade fixture. Tests assert that page() is not null before they go
// on, because shown() and the section lookups use it unchecked.
class UpdatesPageTest : public UpgradeTest {
protected:
    UpdatesPage* page() {
        // The window is built at the first call and kept, so a test may publish its packages
        // before the page exists or afterwards. Later calls only look the page up again.
        if (!window_) {
            PageCatalog catalog = PageCatalog::standard();
            addSoftwarePages(catalog);
            window_ = &window(std::move(catalog));
            workspace().navigate(Page::packages);
        }
        PageArea* area = window_->pageArea(Page::packages);
        return area ? area->findChild<UpdatesPage*>() : nullptr;
    }
    // The texts the page shows.
    QStringList shown() {
        // Hidden sections keep their text objects, so finding a text is not enough. Visibility is
        // asked relative to the page, which leaves out what the page hides but does not depend on
        // the page itself being on screen.
        QStringList texts;
        for (KestrinText* text : page()->findChildren<KestrinText*>())
            if (text->isVisibleTo(page())) texts << text->text();
        return texts;
    }
    // Finds packages that have a row at the moment. One that is scrolled out of view gives null
    // just like an unknown name, because rows exist for the visible range only.
    PackageRow* row(PackageSection* section, const QString& name) {
        for (PackageRow* row : section->rows())
            if (row->accessibleName() == name) return row;
        return nullptr;
    }

    // Null until the first page() call; the fixture hands the window out by reference, and this
    // class does not delete it.
    WorkspaceWindow* window_ = nullptr;
};

TEST_F(UpdatesPageTest, ShowsTheIntroductionThenTheSectionsThatHavePackages) {
    ASSERT_NE(page(), nullptr);
    EXPECT_TRUE(shown().contains(QStringLiteral("Check installed Homebrew packages")));
    EXPECT_TRUE(shown().contains(QStringLiteral("See the installed and available version before choosing an update.")));
    EXPECT_FALSE(page()->formulae()->isVisibleTo(page()));
    EXPECT_FALSE(page()->casks()->isVisibleTo(page()));

    // No value and an empty value are two states. Before a check there is no value and the
    // introduction shows; an empty PackageUpdates, set further down, means that a check found
    // nothing and has its own text.
    PackageUpdates casksOnly;
    casksOnly.casks = {package(QStringLiteral("firefox"))};
    workspace().packageUpdates.set(casksOnly);
    // No events are processed between set() and the expectations, so the page has to follow within
    // the call.
    EXPECT_FALSE(shown().contains(QStringLiteral("Check installed Homebrew packages")));
    EXPECT_FALSE(page()->formulae()->isVisibleTo(page()));
    EXPECT_TRUE(page()->casks()->isVisibleTo(page()));
    EXPECT_TRUE(shown().contains(QStringLiteral("Casks")));
    EXPECT_FALSE(shown().contains(QStringLiteral("Formulae")));

    workspace().packageUpdates.set(PackageUpdates{});
    EXPECT_TRUE(shown().contains(QStringLiteral("No available updates")));
    EXPECT_TRUE(shown().contains(QStringLiteral("Homebrew did not report any outdated packages.")));
    EXPECT_FALSE(page()->casks()->isVisibleTo(page()));
}

TEST_F(UpdatesPageTest, RowsOfferTheButtonOnlyWhereAnUpdateMayRun) {
    PackageUpdates updates;
    updates.formulae = {PackageUpdate{QStringLiteral("wget"),
                                      {QStringLiteral("1.21.3"), QStringLiteral("1.21.4")},
                                      QStringLiteral("1.24.5"),
                                      false},
                        package(QStringLiteral("node"), true), package(QStringLiteral("bad name")),
                        package(QStringLiteral("-rf"))};
    workspace().packageUpdates.set(updates);
    ASSERT_NE(page(), nullptr);
    // Lets pending layout work run first, because which rows exist depends on the part of the list
    // that is visible.
    QApplication::processEvents();
    PackageSection* formulae = page()->formulae();
    // Packages that cannot be updated are listed too. The restrictions below touch the button and
    // never hide the package.
    ASSERT_EQ(formulae->rows().size(), 4);
    PackageRow* wget = row(formulae, QStringLiteral("wget"));
    ASSERT_NE(wget, nullptr);
    ASSERT_NE(wget->reviewButton(), nullptr);
    EXPECT_TRUE(wget->reviewButton()->isEnabled());
    // Each row's button says which package it updates.
    EXPECT_EQ(wget->reviewButton()->accessibleName(), QStringLiteral("Review update wget"));
    EXPECT_TRUE(shown().contains(QStringLiteral("1.21.3, 1.21.4 → 1.24.5")));
    PackageRow* node = row(formulae, QStringLiteral("node"));
    ASSERT_NE(node, nullptr);
    // A pinned package has no button at all, while the invalid names below have one that is
    // disabled.
    EXPECT_EQ(node->reviewButton(), nullptr);
    EXPECT_TRUE(node->findChildren<QPushButton*>().isEmpty());
    EXPECT_EQ(node->findChild<KestrinText*>(QStringLiteral("pinned"))->text(), QStringLiteral("Pinned"));
    for (const QString& invalid : {QStringLiteral("bad name"), QStringLiteral("-rf")}) {
        PackageRow* rejected = row(formulae, invalid);
        ASSERT_NE(rejected, nullptr) << invalid.toStdString();
        EXPECT_FALSE(rejected->reviewButton()->isEnabled()) << invalid.toStdString();
        EXPECT_EQ(rejected->reviewButton()->accessibleName(), QStringLiteral("Review update ") + invalid);
    }

    // While a job runs the page keeps its rows; only the button goes disabled.
    workspace().busy.set(true);
    EXPECT_EQ(formulae->rows().size(), 4);
    // Comparing the pointers tells a row that was kept from one that was rebuilt under the same
    // name. The checks after it go on using the same row.
    EXPECT_EQ(row(formulae, QStringLiteral("wget")), wget);
    EXPECT_FALSE(wget->reviewButton()->isEnabled());
    workspace().busy.set(false);
    EXPECT_TRUE(wget->reviewButton()->isEnabled());
}

TEST_F(UpdatesPageTest, MakesRowsForTheVisibleRangeOnly) {
    PackageUpdates updates;
    // The numbers are padded to three digits, so 7 becomes lib007 and the list runs from lib000 to
    // lib399.
    for (int i = 0; i < 400; ++i) updates.formulae.append(package(QStringLiteral("lib%1").arg(i, 3, 10, QLatin1Char('0'))));
    workspace().packageUpdates.set(updates);
    ASSERT_NE(page(), nullptr);
    QApplication::processEvents();
    const QList<PackageRow*> rows = page()->formulae()->rows();
    ASSERT_FALSE(rows.isEmpty());
    // The exact number of rows depends on the fonts and the window height. 40 is a loose upper
    // bound, still far below the 400 packages.
    EXPECT_LT(rows.size(), 40);
    EXPECT_EQ(rows.first()->accessibleName(), QStringLiteral("lib000"));

    // Scrolled to the end, the last packages get rows and the first lose theirs.
    QScrollArea* area = nullptr;
    // The scroll area lies around the page, not inside it, so the search climbs through the
    // parents. It ends at the first match or, above the top widget, at null.
    for (QWidget* up = page(); up && !area; up = up->parentWidget()) area = qobject_cast<QScrollArea*>(up);
    ASSERT_NE(area, nullptr);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QApplication::processEvents();
    // Asked for anew, because rows in the earlier list may be gone after the scroll.
    const QList<PackageRow*> scrolled = page()->formulae()->rows();
    ASSERT_FALSE(scrolled.isEmpty());
    EXPECT_LT(scrolled.size(), 40);
    EXPECT_EQ(scrolled.last()->accessibleName(), QStringLiteral("lib399"));
}

// While a job runs no row offers a stop: Tab passes the list at once,
// making no row for the packages out of view to ask them.
TEST_F(UpdatesPageTest, TabPassesAListWhoseButtonsAJobDisabledWithoutMakingRows) {
    PackageUpdates updates;
    for (int i = 0; i < 400; ++i) updates.formulae.append(package(QStringLiteral("lib%1").arg(i, 3, 10, QLatin1Char('0'))));
    workspace().packageUpdates.set(updates);
    ASSERT_NE(page(), nullptr);
    QApplication::processEvents();
    // Set after the first rows have been made, so that their creation does not count below.
    workspace().busy.set(true);
    QWidget* list = page()->formulae()->findChild<QWidget*>(QStringLiteral("lazyRows"));
    QWidget* door = page()->formulae()->findChild<QWidget*>(QStringLiteral("rowDoor"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(door, nullptr);

    // Qt sends ChildAdded to a parent when it gains a child, so on the list this counts rows as
    // they are made. Returning false lets the event go on to the list, which keeps its behaviour
    // unchanged.
    struct Made : QObject {
        int rows = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::ChildAdded) ++rows;
            return false;
        }
    } made;
    list->installEventFilter(&made);
    // The Tab reason makes this arrive as a step of keyboard travel, without a key press having to
    // start from some other widget.
    door->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    list->removeEventFilter(&made);

    QWidget* focus = QApplication::focusWidget();
    // Focus has to end up outside the list. Having no focus anywhere fails as well, since the
    // pointer is checked first.
    EXPECT_TRUE(focus && focus != list && !list->isAncestorOf(focus));
    EXPECT_EQ(made.rows, 0);
}

TEST_F(UpdatesPageTest, UpdatingTheOnlyPackageFromItsRowLeavesNothingToUpdate) {
    writeBrew(0);
    PackageUpdates updates;
    updates.casks = {package(QStringLiteral("firefox"))};
    workspace().packageUpdates.set(updates);
    ASSERT_NE(page(), nullptr);
    QApplication::processEvents();
    PackageRow* firefox = row(page()->casks(), QStringLiteral("firefox"));
    ASSERT_NE(firefox, nullptr);
    // The click only raises the confirmation, as the action does when called directly. The row
    // supplies the kind from its section, which is why the recorded call says `--cask`.
    QTest::mouseClick(firefox->reviewButton(), Qt::LeftButton);
    ASSERT_TRUE(workspace().pending().has_value());
    EXPECT_EQ(workspace().pending()->title, QStringLiteral("Update firefox?"));
    confirm();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(recordedCalls(), QStringList{QStringLiteral("upgrade --cask firefox")});
    // Removing the last package leaves an empty value and not a missing one, so the page reads as
    // checked and does not fall back to the introduction.
    EXPECT_TRUE(shown().contains(QStringLiteral("No available updates")));
    EXPECT_EQ(workspace().statusLine(), QStringLiteral("Homebrew updated firefox."));
}

}  // namespace
