#include "maintenance/task_behaviours.h"
#include "maintenance/task_environment.h"
#include "tests/maintenance/task_fixture.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/plist_writer.h"

#include <gtest/gtest.h>

namespace {

using maintenancetest::printed;
using maintenancetest::TaskTest;
using platform::PlistValue;

TEST(SpotlightRules, OnlyPlainBundleIdentifiersOfRemovedAppsAreOrphans) {
    const auto installed = [](const QString& identifier) { return identifier == QStringLiteral("xyz.kept.app"); };
    // A rule is an orphan only if it is made of dotted parts in lowercase letters and digits and
    // its app is gone. Capitals, hyphens, underscores, spaces and empty parts keep a rule, and
    // com.apple.mail is kept although `installed` does not know it.
    const struct {
        const char* rule;
        bool orphaned;
    } cases[] = {
        {"xyz.gone.app", true},    {"x9.gone", true},   {"xyz.kept.app", false}, {"System.foo", false},
        {"com.apple.mail", false}, {"Mail", false},     {"Xyz.gone.app", false}, {"my-co.app", false},
        {"my_co.app", false},      {"xyz..app", false}, {"xyz.gone app", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OptimizeTasks::isOrphanedRule(QString::fromLatin1(c.rule), installed), c.orphaned) << c.rule;
}

class SpotlightTest : public TaskTest {
protected:
    // The base SetUp has to run first, because system() resolves against the root it sets. The
    // app's identifier is XYZ.Kept.App while the rules say xyz.kept.app, so the tests pass only if
    // the lookup ignores case.
    void SetUp() override {
        TaskTest::SetUp();
        tools = [](const platform::ProcessRequest&) { return printed(""); };
        testsupport::writeFile(
            system(QStringLiteral("/Applications/Kept.app/Contents/Info.plist")),
            testsupport::encodeXmlPlist(testsupport::plistDict(
                {{QStringLiteral("CFBundleIdentifier"), PlistValue{QStringLiteral("XYZ.Kept.App")}}})));
    }
    void rules(const QStringList& list) {
        platform::PlistArray items;
        for (const QString& rule : list) items.push_back(PlistValue{rule});
        domain({{QStringLiteral("EnabledPreferenceRules"), PlistValue{items}}});
    }
    // Replaces the whole preference file, so each call starts from just the given members.
    void domain(std::initializer_list<std::pair<QString, PlistValue>> members) {
        testsupport::writeFile(path(QStringLiteral("Library/Preferences/com.apple.Spotlight.plist")),
                               testsupport::encodeBinaryPlist(testsupport::plistDict(members)));
    }
};

// Of five rules, xyz.gone.app appears twice and both copies count, hence "2". The other three go
// back in their old order in a single write.
TEST_F(SpotlightTest, RemainingRulesAreWrittenBackInOrder) {
    rules({QStringLiteral("System.Applications"), QStringLiteral("xyz.gone.app"), QStringLiteral("xyz.kept.app"),
           QStringLiteral("xyz.gone.app"), QStringLiteral("com.apple.mail")});
    EXPECT_EQ(OptimizeTasks::pruneSpotlightRules(),
              OptimizeOutcome::applied(QStringLiteral("Removed 2 orphaned Spotlight rules")));
    EXPECT_EQ(commandLines(),
              QStringList{QStringLiteral("/usr/bin/defaults write com.apple.Spotlight EnabledPreferenceRules -array "
                                         "System.Applications xyz.kept.app com.apple.mail")});
    EXPECT_EQ(runs[0].timeout, 3.0);
}

// With nothing left to keep, the key is deleted instead of being written as an empty array. The
// failing tool also shows that its output becomes the message.
TEST_F(SpotlightTest, WithEveryRuleOrphanedTheKeyIsDeleted) {
    rules({QStringLiteral("xyz.gone.app"), QStringLiteral("abc.gone")});
    tools = [](const platform::ProcessRequest&) { return printed("Domain com.apple.Spotlight is locked", 1); };
    EXPECT_EQ(OptimizeTasks::pruneSpotlightRules(),
              OptimizeOutcome::failed(QStringLiteral("Domain com.apple.Spotlight is locked")));
    EXPECT_EQ(commandLines(),
              QStringList{QStringLiteral("/usr/bin/defaults delete com.apple.Spotlight EnabledPreferenceRules")});
}

// Each step overwrites the same file: first none at all, then a domain without the key, a mixed
// list, a list with nothing to remove, and a damaged file. None of them may lead to a `defaults`
// run.
TEST_F(SpotlightTest, ADomainWithoutAListOfTextsIsClean) {
    const OptimizeOutcome clean = OptimizeOutcome::unchanged(QStringLiteral("Spotlight search rules already clean"));
    EXPECT_EQ(OptimizeTasks::pruneSpotlightRules(), clean);
    domain({{QStringLiteral("orderedItems"), PlistValue{platform::PlistArray{}}}});
    EXPECT_EQ(OptimizeTasks::pruneSpotlightRules(), clean);
    // The number makes the whole list off limits, even though xyz.gone.app alone would be removed.
    domain(
        {{QStringLiteral("EnabledPreferenceRules"),
          PlistValue{platform::PlistArray{PlistValue{QStringLiteral("xyz.gone.app")}, PlistValue{std::int64_t{1}}}}}});
    EXPECT_EQ(OptimizeTasks::pruneSpotlightRules(), clean);
    rules({QStringLiteral("xyz.kept.app"), QStringLiteral("System.Menu")});
    EXPECT_EQ(OptimizeTasks::pruneSpotlightRules(), clean);
    testsupport::writeFile(path(QStringLiteral("Library/Preferences/com.apple.Spotlight.plist")), "bplist00 damaged");
    EXPECT_EQ(OptimizeTasks::pruneSpotlightRules(), clean);
    EXPECT_TRUE(runs.isEmpty());
}

TEST_F(TaskTest, OpenWithRunsTheLaunchServicesToolOnlyWhereItExists) {
    const QString lsregister = QStringLiteral(
        "/System/Library/Frameworks/CoreServices.framework/Frameworks/LaunchServices.framework/Support/lsregister");
    EXPECT_EQ(OptimizeTasks::rebuildOpenWith(),
              OptimizeOutcome::skipped(QStringLiteral("LaunchServices tool unavailable")));
    EXPECT_TRUE(runs.isEmpty());

    // The check refers to the local lsregister string, so it is cleared again before the test body
    // ends.
    OptimizeTasks::testing::setToolPresence([&](const QString& tool) { return tool == lsregister; });
    tools = [](const platform::ProcessRequest&) { return printed("lsregister: database busy", 9); };
    EXPECT_EQ(OptimizeTasks::rebuildOpenWith(), OptimizeOutcome::failed(QStringLiteral("lsregister: database busy")));
    tools = [](const platform::ProcessRequest&) { return printed(""); };
    EXPECT_EQ(OptimizeTasks::rebuildOpenWith(),
              OptimizeOutcome::applied(QStringLiteral("Launch Services database cleaned")));
    OptimizeTasks::testing::setToolPresence({});
    // The skipped call ran nothing, so the first recorded run is the one that failed with status
    // 9.
    EXPECT_EQ(commandLines().value(0), lsregister + QStringLiteral(" -gc"));
    EXPECT_EQ(runs[0].timeout, 60.0);
}

}  // namespace
