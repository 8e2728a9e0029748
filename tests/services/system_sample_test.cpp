/*
 * Checks how a SystemSample gets its contents, from single parsers up to a whole read. Process
 * listings are parsed from fixed text and then compared with the real ps, using children started
 * for that purpose. Interface choice and battery figures are checked on values built in the test.
 * The last group reads a complete sample from fixture files: it replaces the system root and the
 * process runner, both global, and puts them back after each test.
 */
#include "services/system_sample.h"
#include "services/counted_interfaces.h"
#include "services/process_table.h"
#include "services/system_command.h"

#include "platform/clock.h"
#include "platform/machine_readings.h"
#include "platform/process.h"
#include "platform/system_root.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/proc_fixture.h"
#include "tests/support/temp_home.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QVariantMap>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

// posix_spawn wants the environment passed in, and POSIX leaves the declaration of this variable
// to the program.
extern char** environ;

namespace {

using testsupport::makeFolder;
using testsupport::procStatLine;
using testsupport::writeFile;

// The fields of a process row that the tests compare. Memory is in bytes, whereas ps reports
// kilobytes.
struct Row {
    std::int64_t pid;
    QString name;
    double cpu;
    std::int64_t memory;
};

// Compares in order, so the position of a row is part of the expectation.
void expectRows(const QList<ProcessRow>& rows, const std::vector<Row>& expected) {
    // A fatal failure returns only from this helper. It protects the indexing below, while the
    // calling test carries on.
    ASSERT_EQ(static_cast<std::size_t>(rows.size()), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ProcessRow& row = rows[static_cast<qsizetype>(i)];
        EXPECT_EQ(row.pid, expected[i].pid) << i;
        EXPECT_EQ(row.name, expected[i].name) << i;
        EXPECT_DOUBLE_EQ(row.cpu, expected[i].cpu) << i;
        EXPECT_EQ(row.memory, expected[i].memory) << i;
    }
}

// 64 bits wide, so that kilobyte counts multiplied by it do not overflow an int.
constexpr std::int64_t KiB = 1024;

TEST(ProcessTable, KeepsBusyAndLargeRowsAndMergesEachApp) {
    // The fields are pid, parent, state, processor share, resident kilobytes and a command that
    // may hold spaces. A row stays if it is busy or large: 1.0 % is enough and 0.5 % with 5120 kB
    // is not, 10240 kB is enough and 10239 is not. Lines with a bad number, no memory or no
    // command are dropped even when their share is high.
    const QString text = QStringLiteral(
        "    1     0 Ss   0.0 12000 /sbin/init\n"
        "  100     1 S    2.5 20480 /Applications/Example.app/Contents/MacOS/Example\n"
        "  101   100 S    1.5 30720 /Applications/Example.app/Contents/Frameworks/Example Agent.app/Contents/MacOS/"
        "Example Agent\n"
        "   99     1 S    0.1 20480 /Applications/Example.app/Contents/Helpers/helper\n"
        "  200     1 S    0.5  5120 /usr/bin/small-idle\n"
        "  201     1 R    1.0  5120 /usr/bin/small-busy\n"
        "  202     1 S    0.0 10240 /usr/libexec/ten-mebibytes\n"
        "  203     1 S    0.0 10239 /usr/libexec/just-under\n"
        "  300     1 S    3.0  2048 /opt/My Tools/Text  Editor\n"
        "  301     1 S    3.0  2048 Web Content\n"
        "garbage\n"
        "  302     x S    3.0  2048 /bin/bad-parent\n"
        "  303     1 S    abc  2048 /bin/bad-cpu\n"
        "  304     1 S    5.0     0 /bin/no-memory\n"
        "  305     1 S    5.0  2048\n"
        "  306     1 S    5.0  2048 \n"
        "\n");
    // No footprint function is passed, so the resident sizes count. Single processes come first
    // and merged apps after them, which is why pid 99 is last. Its share is 2.5 + 1.5 + 0.1 = 4.1.
    // Only the part after the last slash names a process, with the double space in "Text  Editor"
    // kept.
    const auto listing = ProcessTable::parse(text, {});
    expectRows(listing.rows, {
                                 {1, QStringLiteral("init"), 0.0, 12000 * KiB},
                                 {201, QStringLiteral("small-busy"), 1.0, 5120 * KiB},
                                 {202, QStringLiteral("ten-mebibytes"), 0.0, 10240 * KiB},
                                 {300, QStringLiteral("Text  Editor"), 3.0, 2048 * KiB},
                                 {301, QStringLiteral("Web Content"), 3.0, 2048 * KiB},
                                 // The outermost bundle under its smallest pid, helpers included.
                                 {99, QStringLiteral("Example"), 4.1, (20480 + 30720 + 20480) * KiB},
                             });
    EXPECT_TRUE(listing.zombies.isEmpty());
}

TEST(ProcessTable, FootprintStandsInForResidentSizeWhereKnown) {
    const QString text = QStringLiteral(
        "  10     1 S 0.0 4 /bin/footprinted\n"
        "  11     1 S 0.0 20480 /bin/resident\n");
    // Pid 10 has only 4 kB resident and no load, so it would be dropped on those figures. It stays
    // because its footprint of 64 MiB replaces the resident size before the rows are filtered.
    const auto listing = ProcessTable::parse(text, [](std::int64_t pid) -> std::optional<std::int64_t> {
        if (pid == 10) return 64 * 1024 * 1024;
        return std::nullopt;
    });
    expectRows(listing.rows, {{10, QStringLiteral("footprinted"), 0.0, 64 * 1024 * 1024},
                              {11, QStringLiteral("resident"), 0.0, 20480 * KiB}});
}

// Found by ps_fuzz: a resident size past what bytes can count overflowed.
TEST(ProcessTable, ResidentSizesTooLargeForBytesAreNoReadingAndMergedAppsStopAtTheLargestCount) {
    // largest / 1024 is the biggest kilobyte count that still fits once turned into bytes. Each of
    // the two app processes is therefore valid alone, but their sum is not and must stop at
    // largest.
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    const QString text = QStringLiteral(
                             "  10     1 S 5.0 9223372036854775807 /bin/impossible\n"
                             "  20     1 S 0.0 %1 /Applications/Big.app/Contents/MacOS/Big\n"
                             "  21    20 S 0.0 %1 /Applications/Big.app/Contents/MacOS/Helper\n")
                             .arg(largest / 1024);
    // Pid 10 is busy enough to be listed, yet its size cannot be expressed in bytes, so the whole
    // row goes.
    const auto listing = ProcessTable::parse(text, {});
    expectRows(listing.rows, {{20, QStringLiteral("Big"), 0.0, largest}});
}

TEST(ProcessTable, NamesTheThreeParentsWithTheMostZombies) {
    // These parents are idle and far below the size limit, so they never become rows. Their names
    // must still be found for the zombies.
    QString text = QStringLiteral(
        "  10     1 S 0.0 100 /usr/bin/one\n"
        "  11     1 S 0.0 100 /usr/sbin/four-zombies\n"
        "  13     1 S 0.0 100 /usr/bin/three-zombies\n"
        "  14     1 S 0.0 100 /usr/bin/also-one\n");
    const auto zombie = [](int pid, int parent) {
        return QStringLiteral("%1 %2 Z 0.0 0 defunct\n").arg(pid).arg(parent);
    };
    int pid = 1000;
    // Each pair is a parent and its number of zombies. Parent 12 has no line of its own above.
    for (const auto& [parent, count] : std::vector<std::pair<int, int>>{{10, 1}, {11, 4}, {12, 2}, {13, 3}, {14, 1}}) {
        for (int i = 0; i < count; ++i) text += zombie(pid++, parent);
    }
    // A zombie's own line needs no usable processor or memory field.
    text += QStringLiteral("2000 11 Z? - - defunct\n");

    const auto listing = ProcessTable::parse(text, {});
    // Parents 10 and 14, with one zombie each, fall outside the first three. Parent 11 has its
    // four plus the line with unusable fields, so five.
    ASSERT_EQ(listing.zombies.size(), 3);
    EXPECT_EQ(listing.zombies[0].parent, 11);
    EXPECT_EQ(listing.zombies[0].name, QStringLiteral("four-zombies"));
    EXPECT_EQ(listing.zombies[0].count, 5);
    EXPECT_EQ(listing.zombies[1].parent, 13);
    EXPECT_EQ(listing.zombies[1].count, 3);
    // Parent 12 is not in the table.
    EXPECT_EQ(listing.zombies[2].parent, 12);
    EXPECT_EQ(listing.zombies[2].name, QStringLiteral("PID 12"));
    EXPECT_EQ(listing.zombies[2].count, 2);
}

TEST(ProcessTable, ThisSystemsPsTakesTheArguments) {
    // Runs the real ps, so an argument this system's ps rejects shows up as a failed status.
    const auto output = SystemCommand::run(QStringLiteral("/bin/ps"), ProcessTable::psArguments());
    ASSERT_EQ(output.status, 0) << qPrintable(output.text);
    // Every process with a usable line is asked for its footprint: this one
    // must be among them.
    bool sawSelf = false;
    // The listing is ignored. The footprint callback serves as a probe for the pids that parse
    // accepted.
    ProcessTable::parse(output.text, [&sawSelf](std::int64_t pid) -> std::optional<std::int64_t> {
        sawSelf = sawSelf || pid == ::getpid();
        return std::nullopt;
    });
    EXPECT_TRUE(sawSelf) << qPrintable(output.text.left(2000));
}

// Children of this test, each a /bin/sleep run under a name of its own,
// ended and reaped when the test ends.
class SleepingChildren {
public:
    // Kills and reaps one pid after the other. A zombie's pid stays reserved until it is waited
    // for, so the signal cannot reach a stranger. The folder with the links goes afterwards, as
    // members are destroyed after this body.
    ~SleepingChildren() {
        for (pid_t pid : pids_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // A child whose command name is `name` (the kernel takes it from the
    // name of the program file: here a link to sleep).
    pid_t spawn(const QByteArray& name, const char* seconds = "120") {
        const QByteArray link = QFile::encodeName(folder_.path()) + '/' + name;
        // A link that already exists is reused, so the same name can be started more than once.
        if (::access(link.constData(), F_OK) != 0 && ::symlink("/bin/sleep", link.constData()) != 0) return -1;
        return run(link, seconds);
    }
    // A child that exits at once and stays a zombie until the test ends.
    pid_t zombie() {
        const pid_t pid = run("/bin/true", nullptr);
        siginfo_t info{};
        // Waits until the child has exited, but WNOWAIT leaves it unreaped. That is what keeps it
        // a zombie, and the destructor can still collect it.
        if (pid > 0) ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
        return pid;
    }

private:
    // Starts the program directly, without a shell, so odd names need no quoting. A null argument
    // simply ends the argument list early.
    pid_t run(const QByteArray& program, const char* argument) {
        char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(argument), nullptr};
        pid_t pid = -1;
        if (::posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ) != 0) return -1;
        // Only a started child is recorded. A stored -1 would make the destructor's kill signal
        // every process it is allowed to.
        pids_.push_back(pid);
        return pid;
    }

    QTemporaryDir folder_;
    std::vector<pid_t> pids_;
};

// One line of ps output, with the state cut down to its first letter.
struct PsLine {
    QChar state;
    double cpu = 0;
    std::int64_t kilobytes = 0;
    QString command;
};

// ps's own table, run as the process list used to run it (C locale).
QHash<std::int64_t, PsLine> psTable() {
    const auto output = SystemCommand::run(QStringLiteral("/bin/ps"), ProcessTable::psArguments());
    // Exactly one space separates the size from the command, so further blanks belong to the name.
    // Lines that do not fit the pattern are skipped.
    static const QRegularExpression line(QStringLiteral("^\\s*(\\d+)\\s+\\d+\\s+(\\S)\\S*\\s+(\\S+)\\s+(\\d+) (.*)$"));
    QHash<std::int64_t, PsLine> table;
    for (const QString& text : output.text.split(u'\n')) {
        const auto match = line.match(text);
        if (match.hasMatch())
            table.insert(match.captured(1).toLongLong(), {match.captured(2)[0], match.captured(3).toDouble(),
                                                          match.captured(4).toLongLong(), match.captured(5)});
    }
    return table;
}

// The same table by our own reading, keyed by pid. A failed read gives an empty table, which the
// tests notice because their pids are missing.
QHash<std::int64_t, platform::ProcessStatus> ownTable() {
    QHash<std::int64_t, platform::ProcessStatus> table;
    for (const platform::ProcessStatus& status : platform::processStatuses(QString()).value_or(
             std::vector<platform::ProcessStatus>{}))
        table.insert(status.pid, status);
    return table;
}

TEST(ProcessStatuses, GiveWhatPsGivesForTheSameProcesses) {
    SleepingChildren children;
    // Spaces and brackets are the hard cases, because /proc puts the name in brackets in the
    // middle of a line. The others try a tab, a non-ASCII letter, a name over the kernel's limit
    // and a leading dash.
    const QList<QByteArray> names{"sleep", "two words", "a) (b", "x)", "tab\tname", "caf\xc3\xa9",
                                  "averyverylongcommandname", "(", "-dash"};
    std::vector<pid_t> pids;
    for (const QByteArray& name : names) {
        pids.push_back(children.spawn(name));
        ASSERT_GT(pids.back(), 0) << name.constData();
    }
    const pid_t zombie = children.zombie();
    ASSERT_GT(zombie, 0);
    // The zombie must be last: the wait below leaves out the final pid, which never reaches the
    // sleeping state.
    pids.push_back(zombie);

    // Wait until every sleeper sleeps, so both reads meet the same states.
    for (int tries = 0; tries < 200; ++tries) {
        const auto table = ownTable();
        // A pid missing from the table yields a default entry and so counts as not settled. After
        // 200 tries, 10 ms apart, the test goes on anyway and the comparison decides.
        const bool settled = std::all_of(pids.begin(), pids.end() - 1, [&table](pid_t pid) {
            return table.value(pid).state == 'S';
        });
        if (settled) break;
        QThread::msleep(10);
    }

    // ps between two of our reads: its share of processor lies between
    // theirs, give or take one tenth.
    const auto before = ownTable();
    const auto ps = psTable();
    const auto after = ownTable();
    // Resident sizes change in whole pages and may move between the two reads. Four pages of slack
    // are 16 kB where a page has 4096 bytes.
    const long pageKilobytes = ::sysconf(_SC_PAGESIZE) / 1024;
    for (const pid_t pid : pids) {
        SCOPED_TRACE(pid);
        ASSERT_TRUE(before.contains(pid));
        ASSERT_TRUE(after.contains(pid));
        ASSERT_TRUE(ps.contains(pid));
        const platform::ProcessStatus& ours = before.value(pid);
        const PsLine& theirs = ps.value(pid);
        EXPECT_EQ(ours.command, theirs.command);
        EXPECT_EQ(QChar(ours.state), theirs.state);
        EXPECT_LE(std::abs(ours.residentKilobytes - theirs.kilobytes), 4 * pageKilobytes);
        // The share of a sleeping process shrinks as it gets older, so the later read may be the
        // lower bound.
        const double low = std::min(ours.cpu, after.value(pid).cpu);
        const double high = std::max(ours.cpu, after.value(pid).cpu);
        EXPECT_GE(theirs.cpu, low - 0.1);
        EXPECT_LE(theirs.cpu, high + 0.1);
    }
    EXPECT_EQ(before.value(zombie).state, 'Z');
    // The indexes follow the order of names: 2 is the one with brackets, 6 the long one. The
    // kernel keeps 15 bytes of a name, so "averyverylongcommandname" ends after "co".
    EXPECT_EQ(before.value(pids[2]).command, QStringLiteral("a) (b"));
    EXPECT_EQ(before.value(pids[6]).command, QStringLiteral("averyverylongco"));
}

// An interface that is up and is not a loopback, so only its name can exclude it.
platform::NetworkInterface up(const char* name, std::uint64_t received, std::uint64_t sent) {
    return {QString::fromLatin1(name), true, false, received, sent};
}

TEST(CountedInterfaces, LeavesOutVirtualDownAndLoopbackInterfaces) {
    std::vector<platform::NetworkInterface> interfaces;
    // All of these are up and lack the loopback flag, even "lo", so the name alone has to rule
    // them out.
    for (const char* name : {"awdl0", "llw0", "bridge0", "ap1", "anpi0", "gif0", "stf0", "lo", "veth12ab", "docker0",
                             "br-5f2e", "virbr0", "vnet3"})
        interfaces.push_back(up(name, 10, 10));
    // These three are excluded by their flags: lo0 and weird as loopbacks and en1 because it is
    // down. The name weird matches no known prefix, which shows that the flag is enough.
    interfaces.push_back({QStringLiteral("lo0"), true, true, 10, 10});
    interfaces.push_back({QStringLiteral("en1"), false, false, 10, 10});
    interfaces.push_back({QStringLiteral("weird"), true, true, 10, 10});
    interfaces.push_back(up("en0", 100, 50));
    interfaces.push_back(up("wlp2s0", 7, 3));

    int routeAsked = 0;
    const auto counted = CountedInterfaces::select(interfaces, [&routeAsked] {
        ++routeAsked;
        return std::optional<QString>();
    });
    // The map keeps its keys sorted, so the expected names are in alphabetical order and not in
    // order of insertion.
    EXPECT_EQ(counted.keys(), (QStringList{QStringLiteral("en0"), QStringLiteral("wlp2s0")}));
    EXPECT_EQ(counted.value(QStringLiteral("en0")).received, 100u);
    EXPECT_EQ(counted.value(QStringLiteral("en0")).sent, 50u);
    // Without a tunnel the route is never looked up.
    EXPECT_EQ(routeAsked, 0);
}

TEST(CountedInterfaces, TunnelsCountAloneWhenTheyCarryTheDefaultRoute) {
    struct Case {
        std::optional<QString> route;
        QStringList counted;
    };
    // A tunnel's traffic also passes through the physical interface below it, so adding both would
    // count it twice. With the route on utun3 only utun3 counts, and with the route on en0 every
    // tunnel is left out.
    const Case cases[] = {
        {QStringLiteral("utun3"), {QStringLiteral("utun3")}},
        {QStringLiteral("wg0"), {QStringLiteral("wg0")}},
        {QStringLiteral("en0"), {QStringLiteral("en0")}},
        // No route known: the tunnels go, the rest stays.
        {std::nullopt, {QStringLiteral("en0")}},
    };
    const std::vector<platform::NetworkInterface> interfaces{up("en0", 1, 1),   up("utun3", 2, 2), up("wg0", 3, 3),
                                                             up("tun0", 4, 4),  up("tap1", 5, 5),  up("ppp0", 6, 6),
                                                             up("ipsec0", 7, 7)};
    for (const Case& c : cases) {
        int routeAsked = 0;
        const auto counted = CountedInterfaces::select(interfaces, [&] {
            ++routeAsked;
            return c.route;
        });
        EXPECT_EQ(counted.keys(), c.counted) << qPrintable(c.route.value_or(QStringLiteral("none")));
        // Six tunnels are present, yet the route is looked up once for the whole selection and not
        // once per tunnel.
        EXPECT_EQ(routeAsked, 1);
    }
}

TEST(BatteryReading, FromSmartBatteryProperties) {
    const auto reading = [](QVariantMap properties) { return BatteryReading::from(properties); };
    // The smallest set that gives a reading: 45 of 90 is a charge of 50 %. Anything else that is
    // missing stays unknown or false.
    const QVariantMap base{{QStringLiteral("CurrentCapacity"), 45}, {QStringLiteral("MaxCapacity"), 90}};

    ASSERT_TRUE(reading(base));
    EXPECT_EQ(reading(base)->charge, 50);
    EXPECT_EQ(reading(base)->health, std::nullopt);
    EXPECT_EQ(reading(base)->cycles, std::nullopt);
    EXPECT_EQ(reading(base)->temperature, std::nullopt);
    EXPECT_FALSE(reading(base)->connected);
    EXPECT_FALSE(reading(base)->charging);

    EXPECT_EQ(reading({}), std::nullopt);
    // A maximum of 0 would divide by zero, so there is no reading at all.
    EXPECT_EQ(reading({{QStringLiteral("CurrentCapacity"), 45}, {QStringLiteral("MaxCapacity"), 0}}), std::nullopt);
    // A floating-point 45.0 is refused although its value would do: the capacity has to be an
    // integer.
    EXPECT_EQ(reading({{QStringLiteral("CurrentCapacity"), 45.0}, {QStringLiteral("MaxCapacity"), 90}}), std::nullopt);
    // 101 of 100 stops at 100.
    EXPECT_EQ(reading({{QStringLiteral("CurrentCapacity"), 101}, {QStringLiteral("MaxCapacity"), 100}})->charge, 100);
    // Halves round away from zero.
    EXPECT_EQ(reading({{QStringLiteral("CurrentCapacity"), 1}, {QStringLiteral("MaxCapacity"), 200}})->charge, 1);

    struct HealthCase {
        QVariant raw, nominal, design;
        std::optional<int> health;
    };
    // The raw capacity is preferred, but a raw value of 0 gives way to the nominal one: 4500 of
    // 5000 is 90. With raw 4000 the result is 80 although nominal would say 90. 6000 of 5000 stops
    // at 100 and 4999 of 10000 rounds to 50. Without a usable design capacity there is no health.
    const HealthCase healthCases[] = {
        {0, 4500, 5000, 90},
        {4000, 4500, 5000, 80},
        {QVariant(), 4500, 0, std::nullopt},
        {QVariant(), 4500, QVariant(), std::nullopt},
        {QVariant(), QVariant(), 5000, std::nullopt},
        {6000, QVariant(), 5000, 100},
        {4999, QVariant(), 10000, 50},
    };
    for (const HealthCase& c : healthCases) {
        QVariantMap properties = base;
        // An invalid QVariant leaves the property out, which is a different case from a property
        // that is present with the value 0.
        if (c.raw.isValid()) properties.insert(QStringLiteral("AppleRawMaxCapacity"), c.raw);
        if (c.nominal.isValid()) properties.insert(QStringLiteral("NominalChargeCapacity"), c.nominal);
        if (c.design.isValid()) properties.insert(QStringLiteral("DesignCapacity"), c.design);
        EXPECT_EQ(reading(properties)->health, c.health) << c.raw.toInt() << " " << c.nominal.toInt();
    }

    QVariantMap full = base;
    // Large numbers are taken as hundredths of a degree, so 3055 is 30.55. The 31 set further down
    // is taken as whole degrees.
    full.insert(QStringLiteral("Temperature"), 3055);
    full.insert(QStringLiteral("CycleCount"), 812);
    full.insert(QStringLiteral("ExternalConnected"), true);
    full.insert(QStringLiteral("IsCharging"), true);
    EXPECT_DOUBLE_EQ(*reading(full)->temperature, 30.55);
    EXPECT_EQ(reading(full)->cycles, 812);
    EXPECT_TRUE(reading(full)->connected);
    EXPECT_TRUE(reading(full)->charging);
    full.insert(QStringLiteral("Temperature"), 31);
    // A number is not accepted in place of a boolean, so charging turns false here.
    full.insert(QStringLiteral("IsCharging"), 1);
    EXPECT_DOUBLE_EQ(*reading(full)->temperature, 31.0);
    EXPECT_FALSE(reading(full)->charging);
}

// A whole machine as fixture files under a system root, with a fixture ps.
class SampleOfFixtureMachine : public ::testing::Test {
protected:
    // Everything read through the system root now comes from an empty folder, to which each test
    // adds what it needs.
    void SetUp() override {
        system_ = home_.root() + QStringLiteral("/system");
        makeFolder(system_);
        platform::testing::setSystemRoot(system_);
        // The runner keeps a pointer to this fixture and notes each request, so tests can tell
        // whether ps was asked for. It has to be cleared in TearDown, before the fixture is
        // destroyed.
        platform::testing::setProcessRunner([this](const platform::ProcessRequest& request) {
            requests_.append(request.program + u' ' + request.arguments.join(u' '));
            timeouts_.append(request.timeout);
            platform::ProcessResult result;
            if (psOutput_) {
                result.output = *psOutput_;
                result.status = psHangs_ ? 15 : 0;
                result.timedOut = psHangs_;
            } else {
                // Without psOutput_ every program fails to launch, which is the state each test
                // starts in.
                result.launchError = QStringLiteral("no ps");
            }
            return result;
        });
    }
    void TearDown() override {
        platform::testing::clearProcessRunner();
        platform::testing::setSystemRoot(QString());
    }
    // The path starts with a slash and is simply appended to the root.
    void write(const QString& relative, const QByteArray& contents) { writeFile(system_ + relative, contents); }
    // Creates the three files that describe one interface: its flags and its two byte counters.
    void interface(const QString& name, const char* flags, const char* received, const char* sent) {
        write(QStringLiteral("/sys/class/net/%1/flags").arg(name), flags);
        write(QStringLiteral("/sys/class/net/%1/statistics/rx_bytes").arg(name), received);
        write(QStringLiteral("/sys/class/net/%1/statistics/tx_bytes").arg(name), sent);
    }

    testsupport::TempHome home_;
    QString system_;
    std::optional<QByteArray> psOutput_;
    bool psHangs_ = false;  // ps printed this much and was ended by the time-out
    QStringList requests_;
    QList<std::optional<double>> timeouts_;
};

TEST_F(SampleOfFixtureMachine, APsThatHangsGivesNoProcesses) {
    psOutput_ = QByteArray("  1 0 S 90.0 20480 /sbin/init\n  2 1 Z 0.0 0 gone\n");
    // The zombie is not a row, so only init counts.
    EXPECT_EQ(ProcessTable::fromPs({}).rows.size(), 1);
    EXPECT_EQ(requests_, QStringList{QStringLiteral("/bin/ps -A -o pid=,ppid=,state=,%cpu=,rss=,comm=")});
    EXPECT_EQ(timeouts_.value(0), 10.0);
    psHangs_ = true;
    // The output is the same as before, but a run cut short may lack processes. It is therefore
    // discarded whole, zombies included.
    const ProcessTable::Listing listing = ProcessTable::fromPs({});
    EXPECT_TRUE(listing.rows.isEmpty());
    EXPECT_TRUE(listing.zombies.isEmpty());
    EXPECT_EQ(listing.zombieCount, 0);
}

TEST_F(SampleOfFixtureMachine, ReadsEveryPart) {
    // User time 4294967396 less 2^32 is 100. The next expected value is system time with
    // interrupts and stolen time, 50 + 1 + 2 + 3 = 56. Idle includes waiting for disks, 800 + 20 =
    // 820, and nice time comes last with 3.
    write("/proc/stat", "cpu  4294967396 3 50 800 20 1 2 3 0 0\n");
    write("/proc/meminfo",
          "MemTotal:        8000000 kB\nMemAvailable:    2000000 kB\nSwapTotal: 1000 kB\nSwapFree: 400 kB\n");
    write("/proc/pressure/memory",
          "some avg10=11.00 avg60=0 avg300=0 total=0\nfull avg10=1.00 avg60=0 avg300=0 total=0\n");
    interface("eth0", "0x1003", "1000", "10");
    interface("wlan0", "0x1003", "500", "5");
    interface("docker0", "0x1003", "999999", "999999");
    interface("tun0", "0x1091", "70", "7");
    // Destination 00000000 marks the default route, here on eth0 and not on the tunnel.
    write("/proc/net/route",
          "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n"
          "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n");
    // sda1 is a partition of sda and repeats its numbers. Only sda has a device folder, so the
    // totals stay at 10 and 20 sectors of 512 bytes.
    write("/proc/diskstats",
          "   8       0 sda 1 0 10 0 1 0 20 0 0 0 0 0 0 0 0 0 0\n"
          "   8       1 sda1 1 0 10 0 1 0 20 0 0 0 0 0 0 0 0 0 0\n");
    makeFolder(system_ + QStringLiteral("/sys/block/sda/device"));
    write("/sys/class/drm/card0/device/gpu_busy_percent", "12\n");
    // No mains supply is described, so the reading must conclude from "Charging" that power is
    // connected.
    write("/sys/class/power_supply/BAT0/type", "Battery\n");
    write("/sys/class/power_supply/BAT0/status", "Charging\n");
    write("/sys/class/power_supply/BAT0/capacity", "73\n");
    // The process table: init, an odd name, zombies under four parents, one
    // of them gone, and a process that ended before its stat was read.
    const long pageKilobytes = ::sysconf(_SC_PAGESIZE) / 1024;
    // Processor times in /proc are counted in clock ticks, so seconds are multiplied by this
    // value.
    const long hertz = ::sysconf(_SC_CLK_TCK);
    write("/proc/uptime", "500.00 100.00\n");
    write("/proc/1/stat", procStatLine(1, "init", 'S', 0, 0, 0, 0, 20480 / pageKilobytes));
    // One page and no load keep this process out of the rows, but it still gives its name to the
    // zombie under parent 4.
    write("/proc/4/stat", procStatLine(4, "tiny", 'S', 1, 0, 0, 0, 1));
    write("/proc/5/stat", procStatLine(5, "a) (b", 'R', 1, 3 * hertz, 2 * hertz, 0, 1));
    // Parent 1 has two zombies and parents 4, 5 and 6 one each. The tie goes to the smaller pid,
    // so 6, which does not exist, is the one left unnamed.
    for (const auto& [pid, parent] : std::vector<std::pair<int, int>>{{2, 1}, {3, 1}, {7, 4}, {8, 5}, {9, 6}})
        write(QStringLiteral("/proc/%1/stat").arg(pid), procStatLine(pid, "gone", 'Z', parent, 0, 0, 0, 0));
    // A folder without a stat file must be skipped and must not spoil the rest of the table.
    makeFolder(system_ + QStringLiteral("/proc/10"));

    const double before = platform::uptime();
    const SystemSample sample = SystemSample::read();

    // The kernel's own table is read: ps is not run.
    EXPECT_TRUE(requests_.isEmpty()) << qPrintable(requests_.join(u'\n'));
    // The user counter beyond 2^32 keeps its low 32 bits.
    EXPECT_EQ(sample.cpuTicks, (std::vector<std::uint32_t>{100, 56, 820, 3}));
    // LL is needed because 8000000 * 1024 does not fit in 32 bits.
    EXPECT_EQ(sample.memoryTotal, 8000000LL * 1024);
    EXPECT_EQ(sample.memoryUsed, 6000000LL * 1024);
    EXPECT_DOUBLE_EQ(sample.memoryPercent, 75.0);
    EXPECT_EQ(sample.swap, 600 * 1024);
    EXPECT_EQ(sample.pressure, 2);
    EXPECT_EQ(sample.gpu, 12.0);
    ASSERT_TRUE(sample.battery);
    EXPECT_EQ(sample.battery->charge, 73);
    EXPECT_TRUE(sample.battery->charging);
    EXPECT_TRUE(sample.battery->connected);
    // The tunnel does not carry the default route: it is dropped.
    EXPECT_EQ(sample.interfaces.keys(), (QStringList{QStringLiteral("eth0"), QStringLiteral("wlan0")}));
    // 1000 from eth0 and 500 from wlan0. docker0 is left out by its name and tun0 because of the
    // route.
    EXPECT_EQ(sample.received, 1500u);
    EXPECT_EQ(sample.sent, 15u);
    EXPECT_EQ(sample.diskRead, 10u * 512);
    EXPECT_EQ(sample.diskWritten, 20u * 512);
    // 5 s of processor time over 500 s: 1.0 %.
    ASSERT_EQ(sample.processes.size(), 2);
    EXPECT_EQ(sample.processes[0].name, QStringLiteral("init"));
    EXPECT_EQ(sample.processes[0].memory, 20480 * KiB);
    EXPECT_EQ(sample.processes[1].name, QStringLiteral("a) (b"));
    EXPECT_DOUBLE_EQ(sample.processes[1].cpu, 1.0);
    // Four parents have zombies; three are named, and every zombie counts.
    ASSERT_EQ(sample.zombies.size(), 3);
    EXPECT_EQ(sample.zombies[0].name, QStringLiteral("init"));
    EXPECT_EQ(sample.zombies[1].name, QStringLiteral("tiny"));
    EXPECT_EQ(sample.zombies[2].name, QStringLiteral("a) (b"));
    EXPECT_EQ(sample.zombieCount, 5);
    // None of the files written above describes the disk size, so only plausible bounds can be
    // checked.
    EXPECT_GT(sample.diskTotal, 0);
    EXPECT_GE(sample.diskFree, 0);
    EXPECT_LE(sample.diskFree, sample.diskTotal);
    EXPECT_GE(sample.uptime, before);
    EXPECT_GE(sample.timestamp, sample.uptime);
    EXPECT_EQ(sample.load.size(), 3u);
}

TEST_F(SampleOfFixtureMachine, FallsBackWhenNothingCanBeRead) {
    // The root is an empty folder and ps fails to launch, so neither source of processes gives
    // anything.
    const SystemSample sample = SystemSample::read();
    EXPECT_TRUE(sample.cpuTicks.empty());
    EXPECT_EQ(sample.memoryUsed, 0);
    // The total comes from the platform when meminfo is missing, while used memory stays 0 instead
    // of being guessed.
    EXPECT_EQ(sample.memoryTotal, platform::physicalMemory());
    EXPECT_EQ(sample.memoryPercent, 0.0);
    // Swap and graphics load have an explicit unknown, whereas unknown pressure is the plain value
    // 0.
    EXPECT_EQ(sample.swap, std::nullopt);
    EXPECT_EQ(sample.pressure, 0);
    EXPECT_EQ(sample.gpu, std::nullopt);
    EXPECT_FALSE(sample.battery);
    EXPECT_TRUE(sample.interfaces.isEmpty());
    EXPECT_EQ(sample.received, 0u);
    EXPECT_EQ(sample.diskRead, 0u);
    EXPECT_TRUE(sample.processes.isEmpty());
    EXPECT_TRUE(sample.zombies.isEmpty());
    EXPECT_EQ(sample.zombieCount, 0);
}

TEST_F(SampleOfFixtureMachine, MemoryPercentStaysWithinBounds) {
    // Counters that disagree with each other cannot push it past 100.
    write("/proc/meminfo", "MemTotal: 1000 kB\nMemAvailable: 0 kB\n");
    EXPECT_DOUBLE_EQ(SystemSample::read().memoryPercent, 100.0);
    // Available memory exceeds the total, so used memory would be -4000 kB. Both the percentage
    // and the byte count stop at 0.
    write("/proc/meminfo", "MemTotal: 1000 kB\nMemAvailable: 5000 kB\n");
    const SystemSample sample = SystemSample::read();
    EXPECT_DOUBLE_EQ(sample.memoryPercent, 0.0);
    EXPECT_EQ(sample.memoryUsed, 0);
}

}  // namespace
