/*
 * Pins the texts and flags by which maintenance tasks are known elsewhere: raw values, titles,
 * sections, the need for root, and the action words of the log. Enumerators are turned into text
 * and back, so a renamed raw value or a changed order fails here. The remaining tests settle when
 * two outcomes are equal and how an outcome becomes a log entry.
 */
#include "maintenance/optimize_task.h"
#include "tests/maintenance/task_fixture.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Row i is held against entry i of `allOptimizeTasks`, so a task that is added, moved or retitled
// needs the same change in this table.
TEST(OptimizeCatalogue, NamesTitlesSectionsAndRootTasksInCatalogueOrder) {
    struct Row {
        const char* raw;
        const char* title;
        bool admin;
        OptimizeGroup group;
    };
    using G = OptimizeGroup;
    const Row rows[] = {
        {"quickLook", "Refresh Quick Look previews", false, G::quickLook},
        {"thumbnails", "Reset thumbnail and icon caches", false, G::quickLook},
        {"purgeMemory", "Free inactive memory", true, G::quickLook},
        {"ejectImages", "Unmount unused disk images", false, G::quickLook},
        {"mailMessages", "Vacuum Mail, Messages and Safari databases", false, G::databases},
        {"quarantine", "Erase download history records", false, G::databases},
        {"savedState", "Remove window states older than 30 days", false, G::databases},
        {"notifications", "Trim notification history", false, G::databases},
        {"spotlightRules", "Drop Spotlight rules for removed apps", false, G::spotlight},
        {"openWith", "Rebuild the Open With list", false, G::spotlight},
        {"preferences", "Move damaged preference files to Trash", false, G::maintenance},
        {"permissions", "Reset home folder permissions", true, G::maintenance},
        {"sharedLists", "Fix damaged recent items and sidebar lists", false, G::maintenance},
        {"periodic", "Run macOS daily, weekly and monthly scripts", true, G::maintenance},
        {"loginItems", "Remove launch agents with missing programs", false, G::maintenance},
        {"legacyOverrides", "Turn App Nap and disk image checks back on", false, G::maintenance},
        {"removedCommands", "Find shell lines pointing to removed apps", false, G::maintenance},
        {"dnsCache", "Refresh DNS cache", true, G::maintenance},
        {"dsStore", "Stop .DS_Store files on network and USB drives", false, G::maintenance},
    };
    // An assertion, not an expectation: the loop below indexes `rows` by the number of tasks and
    // would read past the table if it were shorter.
    ASSERT_EQ(std::size(rows), allOptimizeTasks.size());
    for (std::size_t i = 0; i < allOptimizeTasks.size(); ++i) {
        const OptimizeTask task = allOptimizeTasks[i];
        EXPECT_EQ(rawValue(task), QString::fromLatin1(rows[i].raw)) << i;
        EXPECT_EQ(title(task), QString::fromLatin1(rows[i].title)) << rows[i].raw;
        EXPECT_EQ(needsAdmin(task), rows[i].admin) << rows[i].raw;
        EXPECT_EQ(group(task), rows[i].group) << rows[i].raw;
        // The way back matters as much as the way out: text made by `rawValue` must lead to the
        // same task again.
        EXPECT_EQ(fromRaw<OptimizeTask>(rawValue(task)), task) << rows[i].raw;
    }
    // A set drops duplicates, so a task listed twice in place of another would leave fewer than
    // 19.
    QSet<OptimizeTask> distinct(allOptimizeTasks.begin(), allOptimizeTasks.end());
    EXPECT_EQ(distinct.size(), 19);
}

// There is no folding of case and no trimming: a different capital, an underscore or a trailing
// space gives no task at all.
TEST(OptimizeCatalogue, RawValuesMatchExactly) {
    EXPECT_EQ(fromRaw<OptimizeTask>(QStringLiteral("dsStore")), OptimizeTask::dsStore);
    EXPECT_EQ(fromRaw<OptimizeTask>(QStringLiteral("DsStore")), std::nullopt);
    EXPECT_EQ(fromRaw<OptimizeTask>(QStringLiteral("ds_store")), std::nullopt);
    EXPECT_EQ(fromRaw<OptimizeTask>(QStringLiteral("dsStore ")), std::nullopt);

    // For a section the raw value is the heading itself, not the enumerator's name, which is why
    // `maintenance` is refused below while `System upkeep` is accepted. Rewording a heading thus
    // changes its raw value as well.
    const char* const titles[] = {"Previews & memory", "App databases", "Search & Open With", "System upkeep"};
    for (std::size_t i = 0; i < allOptimizeGroups.size(); ++i) {
        EXPECT_EQ(rawValue(allOptimizeGroups[i]), QString::fromLatin1(titles[i]));
        EXPECT_EQ(fromRaw<OptimizeGroup>(QString::fromLatin1(titles[i])), allOptimizeGroups[i]);
    }
    EXPECT_EQ(fromRaw<OptimizeGroup>(QStringLiteral("System Upkeep")), std::nullopt);
    EXPECT_EQ(fromRaw<OptimizeGroup>(QStringLiteral("maintenance")), std::nullopt);
}

// The kind and the message both take part, and the message is compared with its case. The other
// tests rely on this when they match a whole outcome at once.
TEST(OptimizeCatalogue, OutcomesAreEqualOnlyInCaseAndExactMessage) {
    EXPECT_EQ(OptimizeOutcome::applied(QStringLiteral("Done")), OptimizeOutcome::applied(QStringLiteral("Done")));
    EXPECT_NE(OptimizeOutcome::applied(QStringLiteral("Done")), OptimizeOutcome::unchanged(QStringLiteral("Done")));
    EXPECT_NE(OptimizeOutcome::applied(QStringLiteral("Done")), OptimizeOutcome::applied(QStringLiteral("done")));
}

TEST(OptimizeCatalogue, ALogLineCarriesTheActionTheTaskAndTheMessage) {
    const struct {
        OptimizeOutcome outcome;
        const char* action;
    } cases[] = {
        {OptimizeOutcome::applied(QStringLiteral("a")), "APPLIED"},
        {OptimizeOutcome::unchanged(QStringLiteral("u")), "UNCHANGED"},
        {OptimizeOutcome::skipped(QStringLiteral("s")), "SKIPPED"},
        {OptimizeOutcome::failed(QStringLiteral("f")), "FAILED"},
    };
    for (const auto& c : cases) {
        // The entry's path field carries the task's raw value. The task is the same in each round,
        // so only the action and the detail vary with the outcome.
        const OperationLog::Entry entry = logEntry(OptimizeTask::savedState, c.outcome);
        EXPECT_EQ(entry.action, QString::fromLatin1(c.action));
        EXPECT_EQ(entry.path, QStringLiteral("savedState"));
        EXPECT_EQ(entry.detail, c.outcome.message);
    }
}

}  // namespace
