/*
 * Tests the application's workspace object as its views would see it: what it holds at the start,
 * how it reads stored settings, and which change signals it sends. Each test takes the workspace
 * from the shared fixture, then reads or sets its properties directly. Settings live in the
 * process-wide user defaults, so a test can also write them there by key and watch the workspace
 * follow. Signals are collected by a spy that has to be attached before the first change, since it
 * records only what is emitted afterwards.
 */
#include "tests/workspace/shell_test_support.h"
#include "workspace/user_defaults.h"

#include <QSignalSpy>

namespace {

using shelltest::ShellTest;

class WorkspaceStateTest : public ShellTest {};

// These values hold only while nothing is stored for the settings, so the test reads them without
// writing anything first. The expected values are repeated as literals, and changing a default
// means changing it here too.
TEST_F(WorkspaceStateTest, AFreshDomainGivesEverySettingItsDefault) {
    Workspace& ws = workspace();
    EXPECT_EQ(ws.exclusionJSON(), QStringLiteral("[]"));
    EXPECT_EQ(ws.cleanRemoval(), CleanRemoval::permanent);
    EXPECT_TRUE(ws.includeInstallers());
    EXPECT_EQ(ws.awakeMode(), AwakeMode::display);
    EXPECT_EQ(ws.cleanScreenSeconds(), 30);
    EXPECT_TRUE(ws.showAIEntry());
    EXPECT_EQ(ws.appearance(), Appearance::light);
}

TEST_F(WorkspaceStateTest, StoredValuesAreReadWhenValidAndAsTheDefaultOtherwise) {
    UserDefaults& defaults = UserDefaults::standard();
    // The workspace exists before any of the writes below, so the expectations also show that a
    // setting is looked up when it is read and not fixed at construction.
    Workspace& ws = workspace();

    defaults.setValue(QStringLiteral("cleanRemoval"), QStringLiteral("trash"));
    // The stored form is display text, not the enumerator's name: "Display and tasks" must read
    // back as AwakeMode::both.
    defaults.setValue(QStringLiteral("keepScreenOnMode"), QStringLiteral("Display and tasks"));
    defaults.setValue(QStringLiteral("cleanScreenSeconds"), 120);
    defaults.setValue(QStringLiteral("includeInstallers"), false);
    EXPECT_EQ(ws.cleanRemoval(), CleanRemoval::trash);
    EXPECT_EQ(ws.awakeMode(), AwakeMode::both);
    EXPECT_EQ(ws.cleanScreenSeconds(), 120);
    EXPECT_FALSE(ws.includeInstallers());

    // Values that name no case, or are of another type, read as the default.
    defaults.setValue(QStringLiteral("appearance"), QStringLiteral("Blue"));
    // Matching is case-sensitive. The valid "trash" was stored a moment ago, so getting permanent
    // back shows that a bad value falls to the default and not to the last good one.
    defaults.setValue(QStringLiteral("cleanRemoval"), QStringLiteral("Trash"));
    // A QVariant would readily convert this string to the number 60. Expecting 30 instead shows
    // that the stored type is checked before the value is used.
    defaults.setValue(QStringLiteral("cleanScreenSeconds"), QStringLiteral("60"));
    // Converted to a boolean, the string "false" would give false and the integer 0 below would do
    // the same. Both settings must still read true, their default, because neither value is stored
    // as a boolean.
    defaults.setValue(QStringLiteral("includeInstallers"), QStringLiteral("false"));
    defaults.setValue(QStringLiteral("showAIEntry"), 0);
    EXPECT_EQ(ws.appearance(), Appearance::light);
    EXPECT_EQ(ws.cleanRemoval(), CleanRemoval::permanent);
    EXPECT_EQ(ws.cleanScreenSeconds(), 30);
    EXPECT_TRUE(ws.includeInstallers());
    EXPECT_TRUE(ws.showAIEntry());
}

TEST_F(WorkspaceStateTest, TheWindowStartsOnCleanWithEveryTaskChosenAndTheHomeFolderToAnalyse) {
    Workspace& ws = workspace();
    EXPECT_EQ(ws.page(), Page::clean);
    // The count is written out, so adding or removing a task that starts out chosen requires a new
    // number here.
    EXPECT_EQ(ws.optimizeSelection().size(), 19);
    EXPECT_EQ(ws.folder(), home.path());
    EXPECT_TRUE(ws.showAnalysisMap());
    EXPECT_EQ(ws.conversationAge(), 90);
    EXPECT_EQ(ws.awakeMinutes(), 30);
    EXPECT_EQ(ws.appSort(), AppSort::size);
    EXPECT_FALSE(ws.busy());
    // The optional properties must start unset, which is different from holding an empty text.
    EXPECT_FALSE(ws.statusLine().has_value());
    EXPECT_FALSE(ws.pending().has_value());
    EXPECT_FALSE(ws.history().has_value());
}

TEST_F(WorkspaceStateTest, PagesAreFoundByTheirExactTitleOnly) {
    struct Case {
        QString text;
        std::optional<Page> page;
    };
    // The rows that must fail each differ from a real title in one way: letter case, a trailing
    // space, the enumerator's name in place of its title ("packages" for "Updates"), and a null
    // string.
    const Case cases[] = {
        {QStringLiteral("AI Tools"), Page::ai},
        {QStringLiteral("Updates"), Page::packages},
        {QStringLiteral("Clean"), Page::clean},
        {QStringLiteral("ai tools"), std::nullopt},
        {QStringLiteral("Updates "), std::nullopt},
        {QStringLiteral("packages"), std::nullopt},
        {QString(), std::nullopt},
    };
    // The text is streamed into the failure message because the loop carries on after a mismatch
    // and would not otherwise show which row failed.
    for (const Case& c : cases) EXPECT_EQ(fromRaw<Page>(c.text), c.page) << c.text.toStdString();
    // The round trip covers pages missing from the table. It would also catch two pages sharing
    // one title, since the lookup could return only one of them.
    for (const Page page : allPages) EXPECT_EQ(fromRaw<Page>(rawValue(page)), page);
}

TEST_F(WorkspaceStateTest, ChangesOfStateAndOfStoredSettingsAreAnnounced) {
    Workspace& ws = workspace();
    QSignalSpy changes(&ws, &Workspace::changed);
    ws.page.set(Page::apps);
    // Setting the value already held must stay silent, so this second call adds nothing to the
    // spy.
    ws.page.set(Page::apps);
    // An edit made in place through mutate has to be announced just like a replacement by set.
    ws.selected.mutate([](QSet<QString>& urls) { urls.insert(QStringLiteral("/tmp/a")); });
    // Another reader of the same defaults writes the setting.
    UserDefaults::standard().setValue(QStringLiteral("appearance"), QStringLiteral("Dark"));

    QList<WorkspaceField> fields;
    // The signal's first argument names the field that changed; the spy keeps it as a QVariant, so
    // it is unpacked here.
    for (const QList<QVariant>& change : changes) fields.append(change[0].value<WorkspaceField>());
    // Four writes give three signals, in the order of the writes. The last comes from a write made
    // straight to the defaults, without going through the workspace.
    EXPECT_EQ(fields,
              (QList<WorkspaceField>{WorkspaceField::page, WorkspaceField::selected, WorkspaceField::appearance}));
    EXPECT_EQ(ws.appearance(), Appearance::dark);
}

TEST_F(WorkspaceStateTest, EachPropertyAnnouncesItsChangesUnderItsOwnName) {
    Workspace& ws = workspace();
    QSignalSpy changes(&ws, &Workspace::changed);
    // Returns the field of the single signal sent since the previous call, then empties the spy so
    // that the next count starts from zero. With no signal it returns showMenuBar, which no step
    // below expects, so the comparison fails without indexing an empty list. The size check has to
    // be an EXPECT, because an ASSERT cannot be used in a function that returns a value.
    auto announced = [&changes]() -> WorkspaceField {
        EXPECT_EQ(changes.size(), 1);
        const auto field = changes.isEmpty() ? WorkspaceField::showMenuBar : changes.last()[0].value<WorkspaceField>();
        changes.clear();
        return field;
    };
    // The members are filled by position, so a reordering of DiskEntry's fields must be followed
    // here.
    const DiskEntry entry{
        QStringLiteral("/tmp/a"), QStringLiteral("a"), QStringLiteral("Storage"), 1, false, false, {}, false};

    // From here on, each step must use a value that differs from the current one, as an equal
    // value sends no signal and the count would be 0. That is why conversationAge goes from 90 to
    // 30 and showAnalysisMap from true to false.
    ws.exclusionJSON.set(QStringLiteral("[\"/a\"]"));
    EXPECT_EQ(announced(), WorkspaceField::exclusionJSON);
    ws.cleanReport.set(CleanReport{});
    EXPECT_EQ(announced(), WorkspaceField::cleanReport);
    ws.reviewingClean.set(true);
    EXPECT_EQ(announced(), WorkspaceField::reviewingClean);
    ws.cleanScanning.set(true);
    EXPECT_EQ(announced(), WorkspaceField::cleanScanning);
    // Even a default-constructed handle must count as a change.
    ws.cleanTask.set(TaskHandle());
    EXPECT_EQ(announced(), WorkspaceField::cleanTask);
    ws.cleanOutcome.set(QStringLiteral("1 item deleted."));
    EXPECT_EQ(announced(), WorkspaceField::cleanOutcome);
    ws.browseExclusion.set(true);
    EXPECT_EQ(announced(), WorkspaceField::browseExclusion);
    // This setting is backed by the defaults, where a write is announced too, so the count of one
    // also rules out a second signal for the same change.
    ws.cleanRemoval.set(CleanRemoval::trash);
    EXPECT_EQ(announced(), WorkspaceField::cleanRemoval);
    ws.aiReport.set(DiskReport{});
    EXPECT_EQ(announced(), WorkspaceField::aiReport);
    ws.conversationReport.set(DiskReport{});
    EXPECT_EQ(announced(), WorkspaceField::conversationReport);
    ws.chatSelection.set({QStringLiteral("/tmp/a")});
    EXPECT_EQ(announced(), WorkspaceField::chatSelection);
    ws.conversationAge.set(30);
    EXPECT_EQ(announced(), WorkspaceField::conversationAge);
    ws.analysis.set(DiskReport{});
    EXPECT_EQ(announced(), WorkspaceField::analysis);
    ws.showAnalysisMap.set(false);
    EXPECT_EQ(announced(), WorkspaceField::showAnalysisMap);
    ws.analysisNote.set(entry);
    EXPECT_EQ(announced(), WorkspaceField::analysisNote);
    ws.analysisSelection.set({{entry.url, entry}});
    EXPECT_EQ(announced(), WorkspaceField::analysisSelection);
    ws.largeFiles.set({entry});
    EXPECT_EQ(announced(), WorkspaceField::largeFiles);
    ws.diskOverview.set(DiskReport{});
    EXPECT_EQ(announced(), WorkspaceField::diskOverview);
    ws.folder.set(QStringLiteral("/tmp"));
    EXPECT_EQ(announced(), WorkspaceField::folder);
    ws.applications.set({AppRecord{}});
    EXPECT_EQ(announced(), WorkspaceField::applications);
    ws.loadedApplications.set(true);
    EXPECT_EQ(announced(), WorkspaceField::loadedApplications);
    ws.appFootprints.set({{QStringLiteral("/Applications/A.app"), AppFootprint{1, 2, false}}});
    EXPECT_EQ(announced(), WorkspaceField::appFootprints);
    ws.appMeasurement.set(TaskHandle());
    EXPECT_EQ(announced(), WorkspaceField::appMeasurement);
    ws.activeApps.set({QStringLiteral("com.example.a")});
    EXPECT_EQ(announced(), WorkspaceField::activeApps);
    ws.appSort.set(AppSort::name);
    EXPECT_EQ(announced(), WorkspaceField::appSort);
    ws.ascendingApps.set(true);
    EXPECT_EQ(announced(), WorkspaceField::ascendingApps);
    ws.commandLineTools.set({InstalledCommandLineTool{QStringLiteral("jq"), {QStringLiteral("1.7")}}});
    EXPECT_EQ(announced(), WorkspaceField::commandLineTools);
    ws.caskTokens.set({{QStringLiteral("A.app"), QStringLiteral("a")}});
    EXPECT_EQ(announced(), WorkspaceField::caskTokens);
    ws.showingCommandLineTools.set(true);
    EXPECT_EQ(announced(), WorkspaceField::showingCommandLineTools);
    ws.startup.set({StartupRecord{}});
    EXPECT_EQ(announced(), WorkspaceField::startup);
    ws.loadedStartup.set(true);
    EXPECT_EQ(announced(), WorkspaceField::loadedStartup);
    ws.search.set(QStringLiteral("x"));
    EXPECT_EQ(announced(), WorkspaceField::search);
    ws.statusLine.set(QStringLiteral("x"));
    EXPECT_EQ(announced(), WorkspaceField::statusLine);
    ws.busy.set(true);
    EXPECT_EQ(announced(), WorkspaceField::busy);
    ws.browse.set(true);
    EXPECT_EQ(announced(), WorkspaceField::browse);
    ws.pending.set(Review::make(QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("a"), [] {}));
    EXPECT_EQ(announced(), WorkspaceField::pending);
    ws.appReview.set(AppReview{});
    EXPECT_EQ(announced(), WorkspaceField::appReview);
    ws.maintenanceReport.set({QStringLiteral("Memory")});
    EXPECT_EQ(announced(), WorkspaceField::maintenanceReport);
    ws.maintenanceRepairs.set({{QStringLiteral("Spotlight"), QStringLiteral("Restarted.")}});
    EXPECT_EQ(announced(), WorkspaceField::maintenanceRepairs);
    ws.optimizeSelection.set({OptimizeTask::dnsCache});
    EXPECT_EQ(announced(), WorkspaceField::optimizeSelection);
    ws.optimizeOutcomes.set({{OptimizeTask::dnsCache, OptimizeOutcome::applied(QStringLiteral("Done."))}});
    EXPECT_EQ(announced(), WorkspaceField::optimizeOutcomes);
    ws.showingOptimization.set(true);
    EXPECT_EQ(announced(), WorkspaceField::showingOptimization);
    ws.showingDoctor.set(true);
    EXPECT_EQ(announced(), WorkspaceField::showingDoctor);
    ws.history.set(QStringLiteral("log"));
    EXPECT_EQ(announced(), WorkspaceField::history);
    ws.packageUpdates.set(PackageUpdates{});
    EXPECT_EQ(announced(), WorkspaceField::packageUpdates);
    ws.includeInstallers.set(false);
    EXPECT_EQ(announced(), WorkspaceField::includeInstallers);
    ws.awakeMinutes.set(0);
    EXPECT_EQ(announced(), WorkspaceField::awakeMinutes);
    ws.awakeMode.set(AwakeMode::tasks);
    EXPECT_EQ(announced(), WorkspaceField::awakeMode);
    ws.cleanScreenSeconds.set(15);
    EXPECT_EQ(announced(), WorkspaceField::cleanScreenSeconds);
    ws.showAIEntry.set(false);
    EXPECT_EQ(announced(), WorkspaceField::showAIEntry);
}

// Both reviews are built from identical texts, so only the id can tell them apart.
TEST_F(WorkspaceStateTest, EveryReviewIsANewOne) {
    const Review first = Review::make(QStringLiteral("Quit Mail?"), QString(), QStringLiteral("Quit"), [] {});
    const Review second = Review::make(QStringLiteral("Quit Mail?"), QString(), QStringLiteral("Quit"), [] {});
    // The inequality alone would still pass if one of the two ids were null.
    EXPECT_FALSE(first.id.isNull());
    EXPECT_NE(first.id, second.id);
}

}  // namespace
