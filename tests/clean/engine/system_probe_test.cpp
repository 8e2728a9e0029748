#include "clean/engine/clean_probes.h"
#include "clean/engine/system_logs.h"

#include "platform/directory_walk.h"
#include "platform/process.h"
#include "platform/system_root.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/temp_home.h"
#include "tests/support/walk_faults.h"

#include <QDateTime>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using CleanScanner::Discovery;
using testsupport::TempHome;

using testsupport::kDay;

using testsupport::now;

// What a test looks at in a rule, the validation case aside.
struct Seen {
    QString url;
    QString title;
    CleanGroup group;
    CleanSafety safety;
    std::optional<QString> type;
    // Lets two whole lists be compared in one expectation; order counts, since list equality goes
    // element by element.
    friend bool operator==(const Seen&, const Seen&) = default;
    // GoogleTest picks this up by argument-dependent lookup when a comparison fails, so it has to
    // stay a friend in this scope. A rule without a type prints as "-".
    friend void PrintTo(const Seen& seen, std::ostream* os) {
        *os << qPrintable(seen.url) << " \"" << qPrintable(seen.title) << "\" " << qPrintable(rawValue(seen.group))
            << " " << qPrintable(rawValue(seen.safety)) << " " << qPrintable(seen.type.value_or(QStringLiteral("-")));
    }
};

// Keeps the order of the rules, which the order test relies on.
QList<Seen> seen(const QList<CleanRule>& rules) {
    QList<Seen> list;
    for (const CleanRule& rule : rules) list.append(Seen{rule.url, rule.title, rule.group, rule.safety, rule.type});
    return list;
}

// Tests that want a snapshot must call answerSnapshots themselves; the default set here is a
// failed listing, which yields no rule.
class SystemAndManaged : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::setSystemRoot(system);
        answerSnapshots({}, 1);
    }
    // The process runner captures this fixture, so it must be cleared before the fixture is
    // destroyed. Walk faults are cleared here too, which lets a test inject one and return early
    // on a failed assertion.
    void TearDown() override {
        platform::testing::clearProcessRunner();
        platform::testing::clearWalkFaults();
        platform::testing::setSystemRoot(QString());
    }

    // Replaces the earlier answer, so a test may call it again for another case. Output and status
    // are captured by value because the runner is called later, after the arguments are gone. Each
    // request is recorded so a test can check what was launched.
    void answerSnapshots(const QByteArray& output, int status) {
        platform::testing::setProcessRunner([this, output, status](const platform::ProcessRequest& request) {
            launches.append(request);
            return platform::ProcessResult{output, status, std::nullopt};
        });
    }

    // The time is set after writing, since writing the file would move its modification time back
    // to the present. The age is in the same unit as kDay.
    QString crashReport(const QString& name, std::int64_t age) {
        const QString path = home.file(QStringLiteral("Library/Logs/DiagnosticReports/") + name);
        testsupport::writeFile(path, "report");
        testsupport::setTimes(path, now() - age);
        return path;
    }

    // Starts from an empty discovery each time, so results do not pile up when a test probes
    // repeatedly.
    Discovery probe() {
        Discovery discovery;
        CleanScanner::Probes::systemAndManaged(discovery);
        return discovery;
    }

    TempHome home;
    // Must stay declared after home: members are initialised in declaration order and this one
    // reads the home's root.
    QString system = home.root() + QStringLiteral("/system");
    QList<platform::ProcessRequest> launches;
};

TEST_F(SystemAndManaged, AddsEveryKindOfPlaceInItsOrder) {
    const QString log = system + QStringLiteral("/private/var/log/system.log.0.gz");
    testsupport::writeFile(log, "old");
    testsupport::setTimes(log, now() - 10 * kDay);
    const QString report = crashReport(QStringLiteral("App-2024-01-01.ips"), 8 * kDay);
    // These are created empty: their presence alone is enough for a rule.
    for (const char* relative :
         {"Library/Caches/com.apple.iconservices.store", "Library/Caches/com.apple.QuickLook.thumbnailcache",
          "Library/Mobile Documents/com~apple~CloudDocs", "Library/Application Support/MobileSync/Backup",
          "Library/Containers/com.docker.docker/Data/vms", "Parallels", "Library/Developer/CoreSimulator/Volumes",
          ".ollama/models", ".cache/lm-studio/models", ".lmstudio/models"})
        testsupport::makeFolder(home.file(QString::fromUtf8(relative)));
    testsupport::makeFolder(system + QStringLiteral("/Library/Caches"));
    testsupport::makeFolder(system + QStringLiteral("/Library/Logs/DiagnosticReports"));
    // The heading and the blank line at the end must not become rules; only the one snapshot name
    // in between does.
    answerSnapshots("Snapshots for disk /:\ncom.apple.TimeMachine.2024-01-01-120000.local\n\n", 0);

    const Discovery discovery = probe();

    // The managed places share group and safety and carry no type, so only path and title vary.
    const auto managed = [](const QString& url, const char* title) {
        return Seen{url, QString::fromUtf8(title), CleanGroup::managed, CleanSafety::managed, std::nullopt};
    };
    // The sequence is part of the expectation. The snapshot has no real path here: its name with a
    // leading slash serves as the url, while the plain name is the title.
    const QList<Seen> expected{
        {CleanSystemLogs::root(), QStringLiteral("System Logs"), CleanGroup::system, CleanSafety::safe, std::nullopt},
        {report, QStringLiteral("Crash Report · App-2024-01-01.ips"), CleanGroup::system, CleanSafety::safe,
         QStringLiteral("Crash Reports")},
        {home.file(QStringLiteral("Library/Caches/com.apple.iconservices.store")), QStringLiteral("Icon Cache"),
         CleanGroup::system, CleanSafety::review, std::nullopt},
        {home.file(QStringLiteral("Library/Caches/com.apple.QuickLook.thumbnailcache")),
         QStringLiteral("Quick Look Thumbnails"), CleanGroup::system, CleanSafety::review, std::nullopt},
        {system + QStringLiteral("/Library/Caches"), QStringLiteral("System Caches"), CleanGroup::system,
         CleanSafety::managed, std::nullopt},
        {system + QStringLiteral("/Library/Logs/DiagnosticReports"), QStringLiteral("System Diagnostic Reports"),
         CleanGroup::system, CleanSafety::managed, std::nullopt},
        managed(home.file(QStringLiteral("Library/Mobile Documents/com~apple~CloudDocs")), "iCloud Drive downloads"),
        {QStringLiteral("/com.apple.TimeMachine.2024-01-01-120000.local"),
         QStringLiteral("com.apple.TimeMachine.2024-01-01-120000.local"), CleanGroup::system, CleanSafety::managed,
         QStringLiteral("Local Time Machine Snapshots")},
        managed(home.file(QStringLiteral("Library/Application Support/MobileSync/Backup")), "iPhone or iPad Backups"),
        managed(home.file(QStringLiteral("Library/Containers/com.docker.docker/Data/vms")), "Docker Virtual Disks"),
        managed(home.file(QStringLiteral("Parallels")), "Parallels Virtual Machines"),
        managed(home.file(QStringLiteral("Library/Developer/CoreSimulator/Volumes")), "Simulator Runtimes"),
        managed(home.file(QStringLiteral(".ollama/models")), "Ollama Models"),
        managed(home.file(QStringLiteral(".cache/lm-studio/models")), "LM Studio Models"),
        managed(home.file(QStringLiteral(".lmstudio/models")), "LM Studio Models"),
    };
    EXPECT_EQ(seen(discovery.rules), expected);
    ASSERT_FALSE(discovery.rules.isEmpty());
    // The system logs are one rule for the whole log folder, with the individual files kept in its
    // validation. That is why the archive written above shows up here and not as a rule of its
    // own.
    const auto* logs = std::get_if<CleanRule::SystemLogs>(&discovery.rules[0].validation);
    ASSERT_NE(logs, nullptr);
    ASSERT_EQ(logs->files.size(), 1);
    EXPECT_EQ(logs->files[0].url, log);
    // Skips the system logs rule, the only one in this list with a different validation.
    for (const CleanRule& rule : discovery.rules.mid(1)) {
        EXPECT_TRUE(std::holds_alternative<CleanRule::File>(rule.validation)) << qPrintable(rule.url);
        EXPECT_EQ(rule.bundleID, std::nullopt);
    }
    EXPECT_TRUE(discovery.issues.isEmpty());

    // One probe may launch the tool once only, and with a time limit, so that a hanging listing
    // cannot hold up the scan for long.
    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(launches[0].program, QStringLiteral("/usr/bin/tmutil"));
    EXPECT_EQ(launches[0].arguments, (QStringList{QStringLiteral("listlocalsnapshots"), QStringLiteral("/")}));
    EXPECT_EQ(launches[0].timeout, 3.0);
}

TEST_F(SystemAndManaged, AnEmptyMachineGivesNothing) {
    // The log folder exists but holds nothing, so this also shows that an empty log folder gives
    // neither a rule nor an issue. The places that do not exist are passed over silently as well.
    testsupport::makeFolder(system + QStringLiteral("/private/var/log"));
    const Discovery discovery = probe();
    EXPECT_TRUE(discovery.rules.isEmpty());
    EXPECT_TRUE(discovery.issues.isEmpty());
}

TEST_F(SystemAndManaged, CrashReportsMustBeOldRegularFilesWithACrashExtension) {
    // Eight days is old enough and the six days further down are not, so the limit lies between
    // the two.
    const QString eightDays = crashReport(QStringLiteral("App-2024-01-01.ips"), 8 * kDay);
    // The extension is matched without regard to case.
    const QString capitals = crashReport(QStringLiteral("Tool.IPS"), 30 * kDay);
    const QString hang = crashReport(QStringLiteral("Tool.hang"), 30 * kDay);
    crashReport(QStringLiteral("Recent-2024-01-01.ips"), 6 * kDay);
    crashReport(QStringLiteral("Other.log"), 30 * kDay);
    crashReport(QStringLiteral("target.txt"), 30 * kDay);
    // The target is old and a regular file, but its own extension rules it out. Only following the
    // link could bring linked.crash into the result.
    testsupport::makeSymlink(home.file(QStringLiteral("Library/Logs/DiagnosticReports/target.txt")),
                             home.file(QStringLiteral("Library/Logs/DiagnosticReports/linked.crash")));
    // The folder has a crash extension and is given an old time, so being a folder is the one
    // thing that excludes it.
    testsupport::makeFolder(home.file(QStringLiteral("Library/Logs/DiagnosticReports/x.crash")));
    testsupport::setTimes(home.file(QStringLiteral("Library/Logs/DiagnosticReports/x.crash")), now() - 30 * kDay);

    // Compared as a set, because the order in which a folder lists its files is not fixed.
    QSet<QString> found;
    for (const CleanRule& rule : probe().rules) found.insert(rule.url);
    EXPECT_EQ(found, (QSet<QString>{eightDays, capitals, hang}));
}

TEST_F(SystemAndManaged, AnUnreadableCrashReportFolderIsOneIssue) {
    const QString folder = home.file(QStringLiteral("Library/Logs/DiagnosticReports"));
    // Old enough to be a rule if the folder could be read, so the empty rule list below really
    // comes from the failure.
    crashReport(QStringLiteral("App.ips"), 30 * kDay);
    testsupport::failOpening(folder);

    const Discovery discovery = probe();
    EXPECT_TRUE(discovery.rules.isEmpty());
    ASSERT_EQ(discovery.issues.size(), 1);
    // The issue shows the path with the home shortened to "~".
    EXPECT_EQ(discovery.issues[0].path, QStringLiteral("~/Library/Logs/DiagnosticReports"));
    EXPECT_EQ(discovery.issues[0].phase, QStringLiteral("List directory"));
}

TEST_F(SystemAndManaged, SnapshotsComeOnlyFromASuccessfulListing) {
    struct Case {
        const char* output;
        int status;
        int rules;
    };
    // The third case holds a valid snapshot name but exit status 1, so the status decides before
    // the text is looked at. The second has status 0 and only a heading, which gives 0 rules.
    const Case cases[] = {
        {"Snapshots for disk /:\ncom.apple.TimeMachine.2024-01-01-120000.local\n", 0, 1},
        {"Snapshots for disk /:\n\n", 0, 0},
        {"com.apple.TimeMachine.2024-01-01-120000.local\n", 1, 0},
        {"", 15, 0},
    };
    for (const Case& c : cases) {
        answerSnapshots(c.output, c.status);
        // The home holds no other places, so the count is that of the snapshots alone.
        EXPECT_EQ(probe().rules.size(), c.rules) << c.output << " status " << c.status;
    }
}

TEST_F(SystemAndManaged, PlacesReachedThroughALinkAreLeftOut) {
    const QString otherDisk = home.root() + QStringLiteral("/Volumes/VMs");
    testsupport::makeFolder(otherDisk);
    testsupport::makeSymlink(otherDisk, home.file(QStringLiteral("Parallels")));
    // Makes ~/.ollama/models a real folder reached through a linked parent. Checking only the last
    // path component for a link would let it through.
    testsupport::makeFolder(otherDisk + QStringLiteral("/models"));
    testsupport::makeSymlink(otherDisk, home.file(QStringLiteral(".ollama")));
    // Here the parent is a real folder and the last component is the link, the opposite of the
    // case above.
    testsupport::makeFolder(home.file(QStringLiteral("Library/Mobile Documents")));
    testsupport::makeSymlink(otherDisk, home.file(QStringLiteral("Library/Mobile Documents/com~apple~CloudDocs")));

    EXPECT_TRUE(probe().rules.isEmpty());
}

}  // namespace
