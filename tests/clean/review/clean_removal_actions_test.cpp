/*
 * Runs confirmed removals through CleanActions with the real engine on a temporary home, then
 * checks the files on disk together with the report, the selection and the outcome text. Tests
 * write real cache folders, put matching candidates into the workspace and hand them to one shared
 * helper, which asks for the review, lets the test change settings while it is pending, runs its
 * action and waits for idle. The fixture also logs workspace changes as they arrive, so the order
 * of busy, progress, outcome and idle can be checked, not just the end state.
 */
#include "clean/review/clean_actions.h"

#include "platform/application_bundles.h"
#include "platform/file_store.h"
#include "platform/system_root.h"
#include "tests/clean/engine/removal_fixtures.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/workspace/shell_test_support.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

using removaltest::candidateFor;

// A removal confirmed in the review, with the real engine on a fixture home.
class CleanRemovalActions : public shelltest::ShellTest {
protected:
    CleanRemovalActions() {
        // With the variable unset, the Trash is found under the fixture home at
        // .local/share/Trash, where the tests look for moved files.
        environment.unset("XDG_DATA_HOME");
        platform::testing::setSystemRoot(home.root() + QStringLiteral("/system"));
        testsupport::makeFolder(home.root() + QStringLiteral("/proc"));
        platform::testing::setProcessTableRoot(home.root() + QStringLiteral("/proc"));
        // The process and open-file tools are faked, so what happens to run on the test machine
        // can't change which items the engine accepts.
        tools.answer(QStringLiteral("/bin/ps"), "launchd\nzsh\n");
        tools.answer(QStringLiteral("/usr/sbin/lsof"), "");
        QObject::connect(&workspace(), &Workspace::changed, [this](WorkspaceField field) {
            Workspace& ws = workspace();
            // Only an outcome that holds text is logged. Clearing it adds no entry, which keeps
            // the count of entries exact.
            if (field == WorkspaceField::cleanOutcome && ws.cleanOutcome()) seen.append(*ws.cleanOutcome());
            if (field == WorkspaceField::busy) seen.append(ws.busy() ? QStringLiteral("busy") : QStringLiteral("idle"));
        });
    }
    // Resets both roots, which were set through free functions and aren't members that end with
    // the fixture.
    ~CleanRemovalActions() override {
        platform::testing::setProcessTableRoot(QString());
        platform::testing::setSystemRoot(QString());
    }

    // The candidate names the folder, not the file in it. The file is written first so that the
    // folder exists when candidateFor is called.
    CleanCandidate cache(const QString& relative, const QString& title) {
        testsupport::writeFile(home.file(relative + QStringLiteral("/data.bin")), "data");
        return candidateFor(home.file(relative), title);
    }

    // Confirms the removal of `items` and waits for its end.
    void removeConfirmed(const QList<CleanCandidate>& items, const std::function<void()>& beforeConfirming = {}) {
        // A failed ASSERT here leaves only this helper, and the calling test goes on with its own
        // checks.
        Workspace& ws = workspace();
        CleanActions::confirmClean(ws, items);
        ASSERT_TRUE(ws.pending().has_value());
        if (beforeConfirming) beforeConfirming();
        // Copied before pending is cleared, because clearing it would destroy the review whose
        // action is run next.
        const Review review = *ws.pending();
        ws.pending.set(std::nullopt);
        review.action();
        // The action returns with the removal still under way, so the results may be read only
        // after the wait below.
        EXPECT_TRUE(ws.busy());
        ASSERT_TRUE(waitUntilIdle());
    }

    testsupport::ScopedEnvironment environment{"XDG_DATA_HOME"};
    removaltest::FakeTools tools;
    QStringList seen;
};

bool exists(const QString& path) { return QFileInfo::exists(path); }

TEST_F(CleanRemovalActions, PermanentRemovalReportsProgressThenShrinksTheReportAndOnlyThenEnds) {
    Workspace& ws = workspace();
    const CleanCandidate outer = cache(QStringLiteral("Library/Caches/Outer"), QStringLiteral("Outer"));
    const CleanCandidate kept = cache(QStringLiteral("Library/Caches/Kept"), QStringLiteral("Kept"));
    const CleanCandidate deep = cache(QStringLiteral("Library/Caches/A/B/Deep"), QStringLiteral("Deep"));
    CleanReport report;
    // Three candidates are reported and selected but only two are confirmed, so the removal must
    // act on the list it was given, not on the selection.
    report.candidates = {deep, kept, outer};
    ws.cleanReport.set(report);
    ws.selected.set({deep.rule.url, outer.rule.url, kept.rule.url});

    removeConfirmed({deep, outer});

    // The engine takes shallower paths first.
    ASSERT_GE(seen.size(), 4);
    // Deep was passed first, yet Outer comes first: Library/Caches/Outer has three parts,
    // Library/Caches/A/B/Deep has five.
    EXPECT_EQ(seen.mid(0, 3), (QStringList{"busy", "Cleaning 1 of 2 · Outer", "Cleaning 2 of 2 · Deep"}));
    EXPECT_TRUE(seen[3].startsWith(QStringLiteral("2 items deleted."))) << qPrintable(seen[3]);
    EXPECT_EQ(seen.last(), QStringLiteral("idle"));
    // One busy, two progress lines, one outcome and one idle make five, so a repeated or late
    // change would show up here.
    EXPECT_EQ(seen.size(), 5);
    EXPECT_FALSE(exists(outer.rule.url));
    EXPECT_FALSE(exists(deep.rule.url));
    ASSERT_TRUE(ws.cleanReport().has_value());
    ASSERT_EQ(ws.cleanReport()->candidates.size(), 1);
    EXPECT_EQ(ws.cleanReport()->candidates[0].rule.url, kept.rule.url);
    // Removed items leave the selection as well as the report, while the item that wasn't
    // confirmed stays selected.
    EXPECT_EQ(ws.selected(), QSet<QString>{kept.rule.url});
    EXPECT_TRUE(exists(kept.rule.url));
}

TEST_F(CleanRemovalActions, TrashModeIsTheOneReadWhenConfirmingAndExclusionsAreReadWhenItRuns) {
    Workspace& ws = workspace();
    const CleanCandidate first = cache(QStringLiteral("Library/Caches/First"), QStringLiteral("First"));
    const CleanCandidate second = cache(QStringLiteral("Library/Caches/Second"), QStringLiteral("Second"));
    const CleanCandidate third = cache(QStringLiteral("Library/Caches/Third"), QStringLiteral("Third"));
    CleanReport report;
    report.candidates = {first, second, third};
    ws.cleanReport.set(report);
    ws.selected.set({first.rule.url, second.rule.url, third.rule.url});
    ws.cleanRemoval.set(CleanRemoval::trash);

    removeConfirmed({first, second, third}, [&] {
        // Changed while the confirmation is open: the mode stays, the
        // exclusion counts.
        ws.cleanRemoval.set(CleanRemoval::permanent);
        // The exclusion is stored after the review was built with all three items, so Second can
        // be held back only by a check made when the action runs.
        ws.setExclusions({second.rule.url});
    });

    EXPECT_TRUE(exists(home.file(QStringLiteral(".local/share/Trash/files/First/data.bin"))));
    EXPECT_TRUE(exists(home.file(QStringLiteral(".local/share/Trash/files/Third/data.bin"))));
    EXPECT_TRUE(exists(second.rule.url + QStringLiteral("/data.bin")));
    ASSERT_TRUE(ws.cleanOutcome().has_value());
    // The outcome counts what was moved, two of three, then gives each item held back a line
    // starting with its title.
    EXPECT_TRUE(ws.cleanOutcome()->startsWith(QStringLiteral("2 items moved to Trash.\nSecond: ")))
        << qPrintable(*ws.cleanOutcome());
    EXPECT_EQ(ws.cleanReport()->candidates.size(), 1);
    EXPECT_EQ(ws.selected(), QSet<QString>{second.rule.url});
    EXPECT_FALSE(ws.busy());
}

// Two windows on one home: what the other stored, "Never clean" for an item
// and the removal choice, is what this one acts on, not what it read when
// it opened.
TEST_F(CleanRemovalActions, WhatAnotherWindowStoredIsWhatTheRemovalActsOn) {
    Workspace& ws = workspace();
    const CleanCandidate first = cache(QStringLiteral("Library/Caches/First"), QStringLiteral("First"));
    const CleanCandidate kept = cache(QStringLiteral("Library/Caches/Kept"), QStringLiteral("Kept"));
    CleanReport report;
    report.candidates = {first, kept};
    ws.cleanReport.set(report);
    ws.selected.set({first.rule.url, kept.rule.url});
    // This window still holds permanent, so the Trash mode seen below can have come only from the
    // settings file.
    ASSERT_EQ(ws.cleanRemoval(), CleanRemoval::permanent);
    // Replaces the whole settings file, so each call must pass every value that should remain.
    const auto storeElsewhere = [this](const QJsonObject& values) {
        ASSERT_TRUE(platform::replaceFile(settingsFile(), QJsonDocument(values).toJson()));
    };
    storeElsewhere({{QStringLiteral("cleanRemoval"), QStringLiteral("trash")}});

    removeConfirmed({first, kept}, [&] {
        // The title already follows the other window's choice, which shows that the stored mode
        // was read while the review was being built.
        EXPECT_EQ(ws.pending()->actionTitle, QStringLiteral("Move to Trash"));
        // The exclusions are stored as a string that itself holds a JSON array, not as an array
        // nested in the settings object.
        const QString list = QJsonDocument(QJsonArray{kept.rule.url}).toJson(QJsonDocument::Compact);
        storeElsewhere({{QStringLiteral("cleanRemoval"), QStringLiteral("trash")},
                        {QStringLiteral("excludedPaths"), list}});
    });

    EXPECT_TRUE(exists(home.file(QStringLiteral(".local/share/Trash/files/First/data.bin"))));
    EXPECT_TRUE(exists(kept.rule.url + QStringLiteral("/data.bin")));
    EXPECT_EQ(ws.selected(), QSet<QString>{kept.rule.url});
}

TEST_F(CleanRemovalActions, ARemovalWhoseItemsAreAllRefusedLeavesReportAndSelection) {
    Workspace& ws = workspace();
    CleanCandidate changed = cache(QStringLiteral("Library/Caches/Changed"), QStringLiteral("Changed"));
    // The recorded inode no longer matches the folder on disk, as if another folder had taken its
    // place, and the engine refuses such an item.
    changed.identity->inode += 1;
    CleanReport report;
    report.candidates = {changed};
    ws.cleanReport.set(report);
    ws.selected.set({changed.rule.url});

    removeConfirmed({changed});

    EXPECT_EQ(ws.cleanReport()->candidates.size(), 1);
    EXPECT_EQ(ws.selected(), QSet<QString>{changed.rule.url});
    ASSERT_TRUE(ws.cleanOutcome().has_value());
    // A removal that deletes nothing still ends with an outcome: a count of zero, then the line
    // for the refused item.
    EXPECT_TRUE(ws.cleanOutcome()->startsWith(QStringLiteral("0 items deleted.\nChanged: ")))
        << qPrintable(*ws.cleanOutcome());
    EXPECT_TRUE(exists(changed.rule.url));
}

}  // namespace
