/*
 * Tests what is read from Homebrew's command line: the outdated list, the installed formulae and
 * the map from app bundles to casks. FakeBrew replaces the child process, gives one fixed answer
 * to every call and keeps the requests, so arguments and timeouts can be checked beside the
 * decoded result. PackageUpdates::load is handed the path of brew, while the installed lists look
 * for it below a system root that the fixture moves into a temporary home. A failing brew yields
 * an error text for updates but an empty result for the other two.
 */
#include "services/homebrew_installed.h"
#include "services/package_updates.h"

#include "platform/process.h"
#include "platform/system_root.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/temp_home.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Answers every child process with one fixed result and keeps the requests.
class FakeBrew {
public:
    // The answer is copied into the runner, but requests are stored through this, so the object
    // must stay in place until its destructor clears the runner.
    explicit FakeBrew(platform::ProcessResult answer) {
        platform::testing::setProcessRunner([this, answer](const platform::ProcessRequest& request) {
            requests.append(request);
            return answer;
        });
    }
    ~FakeBrew() { platform::testing::clearProcessRunner(); }

    QList<platform::ProcessRequest> requests;
};

// A status of 0 is a normal exit. A test that needs a timeout sets timedOut on the result itself.
platform::ProcessResult brewPrints(const QByteArray& output, int status = 0) { return {output, status, {}}; }

// Only node has a pinned_version, so decoding must not depend on that key. The second formula also
// has no installed version, which is allowed.
const QByteArray outdatedJson = R"({
  "formulae": [
    {"name": "node", "installed_versions": ["20.1.0", "20.2.0"], "current_version": "21.0.0", "pinned": false,
     "pinned_version": null},
    {"name": "tap/sub/tool", "installed_versions": [], "current_version": "2", "pinned": true}
  ],
  "casks": [
    {"name": "example", "installed_versions": ["1.0"], "current_version": "1.1", "pinned": false}
  ]
})";

TEST(PackageUpdates, ABrewThatDoesNotAnswerInTimeFailsTheCheck) {
    // The output is a valid, empty list and the status is not zero, so the expected message shows
    // that timedOut takes precedence over both.
    platform::ProcessResult ended = brewPrints("{\"formulae\": [], \"casks\": []}", 15);
    ended.timedOut = true;
    FakeBrew brew(ended);
    const PackageUpdates::Loaded loaded = PackageUpdates::load(QStringLiteral("/opt/homebrew/bin/brew"));
    EXPECT_FALSE(loaded.updates);
    EXPECT_EQ(loaded.error, QStringLiteral("Homebrew did not answer within 5 minutes."));
}

TEST(PackageUpdates, LoadDecodesTheObjectBetweenWarningsAndNotices) {
    // The text around the object holds no braces, so the object's own outermost pair marks where
    // the JSON starts and ends.
    FakeBrew brew(brewPrints("Warning: something odd was seen\n" + outdatedJson + "\n==> Notice: all done\n"));
    const PackageUpdates::Loaded loaded = PackageUpdates::load(QStringLiteral("/opt/homebrew/bin/brew"));

    ASSERT_EQ(brew.requests.size(), 1);
    EXPECT_EQ(brew.requests[0].program, QStringLiteral("/opt/homebrew/bin/brew"));
    EXPECT_EQ(brew.requests[0].arguments, (QStringList{QStringLiteral("outdated"), QStringLiteral("--json=v2")}));
    // These 300 seconds are the 5 minutes named in the timeout message.
    EXPECT_EQ(brew.requests[0].timeout, 300.0);

    ASSERT_TRUE(loaded.updates) << qPrintable(loaded.error);
    EXPECT_TRUE(loaded.error.isEmpty());
    // Both lists keep the order in which brew printed the entries.
    const PackageUpdates expected{
        {{QStringLiteral("node"), {QStringLiteral("20.1.0"), QStringLiteral("20.2.0")}, QStringLiteral("21.0.0"), false},
         {QStringLiteral("tap/sub/tool"), {}, QStringLiteral("2"), true}},
        {{QStringLiteral("example"), {QStringLiteral("1.0")}, QStringLiteral("1.1"), false}},
    };
    EXPECT_EQ(*loaded.updates, expected);
}

TEST(PackageUpdates, FailuresCarryTheDescriptionThePageShows) {
    struct Case {
        const char* name;
        QByteArray output;
        int status;
        QString error;  // the whole description, or a part of it when `exact` is false
        bool exact;
    };
    // Wraps the fields into a single formula beside an empty cask list, so every fault is reported
    // at formulae[0].
    const auto formula = [](const char* fields) {
        return QByteArray(R"({"formulae": [{)") + fields + R"(}], "casks": []})";
    };
    // Rows with status 1 cover a brew that fails: its own words are shown without the terminal
    // colour codes, or a general sentence if it printed nothing. Rows with status 0 cover
    // decoding, where the message gives the path of the bad value: in ["1", 2] the number is the
    // second entry, hence installed_versions[1]. A missing key and a wrong type are worded
    // differently, and null counts as a wrong type.
    const Case cases[] = {
        {"silent failure", {}, 1, QStringLiteral("Homebrew could not check for updates."), true},
        {"brew's own words", "\x1b[31mError:\x1b[0m no network\n", 1, QStringLiteral("Error: no network"), true},
        {"no object", "Already up-to-date.", 0, QStringLiteral("Homebrew did not return an update list."), true},
        {"braces reversed", "} nothing {", 0, QStringLiteral("Homebrew did not return an update list."), true},
        {"broken JSON", R"({"formulae": [}, "casks": []})", 0, QStringLiteral("could not be read"), false},
        {"no pinned",
         formula(R"("name": "a", "installed_versions": [], "current_version": "1")"), 0,
         QStringLiteral("The update list could not be read: formulae[0].pinned is missing."), true},
        // "pinned" is decoded before the versions: it is the one reported.
        {"first bad key wins", formula(R"("name": "a", "installed_versions": 3)"), 0,
         QStringLiteral("formulae[0].pinned is missing."), false},
        {"pinned as a number",
         formula(R"("name": "a", "pinned": 0, "installed_versions": [], "current_version": "1")"), 0,
         QStringLiteral("formulae[0].pinned is not a Boolean."), false},
        {"version as a number",
         formula(R"("name": "a", "pinned": false, "installed_versions": ["1", 2], "current_version": "1")"), 0,
         QStringLiteral("formulae[0].installed_versions[1] is not a string."), false},
        {"null name", formula(R"("name": null, "pinned": false, "installed_versions": [], "current_version": "1")"), 0,
         QStringLiteral("formulae[0].name is not a string."), false},
        {"no casks", R"({"formulae": []})", 0, QStringLiteral("casks is missing."), false},
        {"casks not a list", R"({"formulae": [], "casks": {}})", 0, QStringLiteral("casks is not an array."), false},
    };
    for (const Case& c : cases) {
        // Made anew for each row, as the answer is fixed at construction; the destructor clears
        // the runner before the next row installs its own.
        FakeBrew brew(brewPrints(c.output, c.status));
        const PackageUpdates::Loaded loaded = PackageUpdates::load(QStringLiteral("/usr/local/bin/brew"));
        EXPECT_FALSE(loaded.updates) << c.name;
        if (c.exact)
            EXPECT_EQ(loaded.error, c.error) << c.name;
        else
            EXPECT_TRUE(loaded.error.contains(c.error)) << c.name << ": " << qPrintable(loaded.error);
    }
}

TEST(PackageUpdates, RemoveDropsEveryEntryOfTheNameFromOneKind) {
    const PackageUpdate a{QStringLiteral("a"), {}, QStringLiteral("1"), false};
    const PackageUpdate b{QStringLiteral("b"), {}, QStringLiteral("1"), false};
    const PackageUpdate b2{QStringLiteral("b"), {QStringLiteral("0")}, QStringLiteral("2"), true};
    // The cask list holds b twice with different versions, so removal has to go by name alone and
    // must not stop at the first match.
    PackageUpdates updates{{a, b}, {b, a, b2}};

    updates.remove(QStringLiteral("b"), QStringLiteral("--cask"));
    // The b among the formulae stays, since the kind selects one list only.
    EXPECT_EQ(updates, (PackageUpdates{{a, b}, {a}}));

    updates.remove(QStringLiteral("a"), QStringLiteral("--formula"));
    EXPECT_EQ(updates, (PackageUpdates{{b}, {a}}));

    // Any kind but "--formula" means the casks.
    updates.remove(QStringLiteral("a"), QStringLiteral("--formulae"));
    EXPECT_EQ(updates, (PackageUpdates{{b}, {}}));
}

TEST(PackageUpdates, ValidNamesCanBeNeitherOptionsNorPaths) {
    // A digit or capital may come first, and single slashes may separate the parts of a tap name.
    for (const char* name : {"node", "lib@2", "gcc+x", "a.b_c-d", "tap/sub/name", "0ad", "python@3.12", "Example"})
        EXPECT_TRUE(PackageUpdates::isValidName(QString::fromUtf8(name))) << name;
    // The rules apply to each part between slashes, so tap/.. and a/./b fail as well as an empty
    // part. Letters outside ASCII are refused, even the full-width n that looks like a plain one.
    // The name ending in a newline catches a pattern whose end anchor would let it through, and
    // x.RB shows that the file suffix is matched without case.
    for (const char* name : {"", "-node", "--force", ".hidden", "/abs", "node js", "a//b", "a/./b", "a/../b", "tap/",
                             "tap/..", "caf\u00e9", "\uff4eode", "a\tb", "a;b", "a$b", "a:b", "x\n", "~user",
                             // brew reads these as files to load, relative to its working folder
                             "evil.rb", "tap/sub/evil.rb", "cask.json", "x.RB", "x.bottle.tar.gz"})
        EXPECT_FALSE(PackageUpdates::isValidName(QString::fromUtf8(name))) << name;
}

class HomebrewInstalledTest : public ::testing::Test {
protected:
    // Moves the lookup of brew into the temporary home, so a Homebrew really installed on the test
    // machine does not affect the result.
    void SetUp() override { platform::testing::setSystemRoot(home.root() + QStringLiteral("/system")); }
    // Runs before the fixture's members are destroyed, so the root is reset while the temporary
    // home still exists.
    void TearDown() override { platform::testing::setSystemRoot(QString()); }

    QString installBrew() {
        const QString path = home.root() + QStringLiteral("/system/opt/homebrew/bin/brew");
        testsupport::writeFile(path, "#!/bin/sh\n");
        // Makes the file executable like a real brew. The script itself does not run, because
        // FakeBrew answers in its place.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return path;
    }

    testsupport::TempHome home;
};

TEST_F(HomebrewInstalledTest, ListsFormulaeWithTheirVersionsInFinderOrder) {
    const QString brewPath = installBrew();
    // The zlib line mixes runs of spaces with a tab and must still split into three versions. The
    // blank line, the name without a version and the name starting with a hyphen are all dropped.
    FakeBrew brew(brewPrints("python@3.10 3.10.14\n"
                             "zlib   1.3   1.3.1 \t 1.3.2\n"
                             "\n"
                             "lonely\n"
                             "-rf 1.0\n"
                             "Abseil 2024\n"
                             "python@3.9 3.9.19\n"));
    const QList<InstalledCommandLineTool> tools = InstalledCommandLineTool::installedWithHomebrew();

    ASSERT_EQ(brew.requests.size(), 1);
    EXPECT_EQ(brew.requests[0].program, brewPath);
    EXPECT_EQ(brew.requests[0].arguments,
              (QStringList{QStringLiteral("list"), QStringLiteral("--formula"), QStringLiteral("--versions")}));
    EXPECT_EQ(brew.requests[0].timeout, 12.0);
    // Abseil comes first because case is ignored, and 3.9 comes before 3.10 because the numbers
    // are compared by value.
    const QList<InstalledCommandLineTool> expected{
        {QStringLiteral("Abseil"), {QStringLiteral("2024")}},
        {QStringLiteral("python@3.9"), {QStringLiteral("3.9.19")}},
        {QStringLiteral("python@3.10"), {QStringLiteral("3.10.14")}},
        {QStringLiteral("zlib"), {QStringLiteral("1.3"), QStringLiteral("1.3.1"), QStringLiteral("1.3.2")}},
    };
    EXPECT_EQ(tools, expected);
}

TEST_F(HomebrewInstalledTest, NothingWithoutBrewOrWhenItFails) {
    {
        // The inner scope ends this FakeBrew before the next is made; otherwise its destructor
        // would clear the runner of the second one.
        FakeBrew brew(brewPrints("node 1.0\n"));
        EXPECT_TRUE(InstalledCommandLineTool::installedWithHomebrew().isEmpty());
        EXPECT_TRUE(HomebrewCasks::appTokens().isEmpty());
        EXPECT_TRUE(brew.requests.isEmpty()) << "no brew, so nothing may run";
    }
    installBrew();
    // The output holds something usable for both readers, so only the exit status of 1 can explain
    // the empty results.
    FakeBrew brew(brewPrints(R"(node 1.0 {"casks": [{"token": "x", "artifacts": [{"app": ["X.app"]}]}]})", 1));
    EXPECT_TRUE(InstalledCommandLineTool::installedWithHomebrew().isEmpty());
    EXPECT_TRUE(HomebrewCasks::appTokens().isEmpty());
    // One request from each call: brew was found and run this time, unlike above.
    EXPECT_EQ(brew.requests.size(), 2);
}

TEST_F(HomebrewInstalledTest, MapsAppBundlesToTheCasksThatInstalledThem) {
    const QString brewPath = installBrew();
    FakeBrew brew(brewPrints(R"(==> Fetching the list
{"formulae": [], "casks": [
  {"token": "example", "artifacts": [{"app": ["Example.app", {"target": "Renamed.app"}]}, {"zap": []}]},
  {"token": "utility", "artifacts": [{"app": ["Utilities/Tool.app/"]}, {"app": "Lone.app"}]},
  {"token": "-evil", "artifacts": [{"app": ["Evil.app"]}]},
  {"token": "bare", "artifacts": {"app": ["Bare.app"]}},
  {"token": "mixed", "artifacts": [{"app": ["Mixed.app"]}, "uninstall"]},
  {"token": "later", "artifacts": [{"app": ["Example.app"]}]}
]})"));
    const QHash<QString, QString> tokens = HomebrewCasks::appTokens();

    ASSERT_EQ(brew.requests.size(), 1);
    EXPECT_EQ(brew.requests[0].program, brewPath);
    EXPECT_EQ(brew.requests[0].arguments, (QStringList{QStringLiteral("info"), QStringLiteral("--cask"),
                                                       QStringLiteral("--installed"), QStringLiteral("--json=v2")}));
    EXPECT_EQ(brew.requests[0].timeout, 20.0);
    // Example.app is claimed by two casks and the later one wins. Tool.app loses its folder and
    // its trailing slash. The target object is skipped, so Renamed.app is not a key. The rest give
    // nothing: the app of Lone.app is a plain string, the artifacts of bare are not an array,
    // mixed has an artifact that is not an object, and one token starts with a hyphen.
    const QHash<QString, QString> expected{
        {QStringLiteral("Example.app"), QStringLiteral("later")},
        {QStringLiteral("Tool.app"), QStringLiteral("utility")},
    };
    EXPECT_EQ(tokens, expected);
}

TEST(HomebrewCasks, UnreadableOutputGivesNoMapping) {
    // The entry 3 is not an object and voids the whole list, including the well-formed cask before
    // it. That is stricter than a bad artifact, which costs only its own cask.
    for (const char* text : {"", "no json here", R"({"casks": [}")", R"({"casks": {"token": "x"}})",
                             R"({"casks": [{"token": "x", "artifacts": [{"app": ["X.app"]}]}, 3]})",
                             R"({"formulae": []})", R"({"casks": []} trailing notice)"})
        EXPECT_TRUE(HomebrewCasks::parseAppTokens(QString::fromUtf8(text)).isEmpty()) << text;
}

}  // namespace
