#include "platform/linux/kernel_text.h"
#include "platform/process_statuses.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/proc_fixture.h"

#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace platform;
using testsupport::makeFolder;

using testsupport::writeFile;

TEST(KernelText, ReadsProcessStatLines) {
    struct Case {
        QByteArray text;
        std::optional<QByteArray> command;  // none: the line is refused
        char state = '?';
    };
    const Case cases[] = {
        {testsupport::procStatLine(42, "bash", 'S', 7, 120, 30, 5000, 1200), "bash", 'S'},
        // The name holds blanks and both parentheses; only the last ")" ends it.
        {testsupport::procStatLine(43, "a) (b c)", 'R', 7, 120, 30, 5000, 1200), "a) (b c)", 'R'},
        {testsupport::procStatLine(44, "x\ny) Z 1 2", 'Z', 7, 120, 30, 5000, 1200), "x\ny) Z 1 2", 'Z'},
        {testsupport::procStatLine(45, "", 'S', 7, 120, 30, 5000, 1200), "", 'S'},
        // Cut short, no parentheses, a field that is not a number, a pid that
        // is not one.
        {"46 (short) S 1 2 3\n", std::nullopt},
        {"47 noparen S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22\n", std::nullopt},
        {testsupport::procStatLine(48, "bad", 'S', 7, 120, 30, 5000, 1200).replace(" 120 ", " x20 "), std::nullopt},
        {testsupport::procStatLine(49, "bad", 'S', 7, 120, 30, 5000, 1200).replace("49 (", "4 9 ("), std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto fields = kernel::parseProcessStat(std::string_view(c.text.constData(), c.text.size()));
        ASSERT_EQ(fields.has_value(), c.command.has_value()) << c.text.constData();
        if (!fields) continue;
        EXPECT_EQ(fields->command, *c.command);
        EXPECT_EQ(fields->state, c.state);
        EXPECT_EQ(fields->parent, 7);
        EXPECT_EQ(fields->userTicks, 120u);
        EXPECT_EQ(fields->systemTicks, 30u);
        EXPECT_EQ(fields->startTicks, 5000u);
        EXPECT_EQ(fields->residentPages, 1200);
    }
    EXPECT_EQ(kernel::parseProcessStat("12 (x) S 3 0 0 0 0 0 0 0 0 0 1 2 0 0 0 0 0 0 4 0 5\n")->pid, 12);
}

TEST(KernelText, ProcessorShareAsPsShowsIt) {
    struct Case {
        std::uint64_t ticks, startTicks;
        double uptime;
        double percent;
        long hertz = 100;
    };
    const Case cases[] = {
        // 123 ticks at 100 Hz over 10 s: 123 permille.
        {123, 0, 10.0, 12.3},
        // The seconds keep their fraction: 1,230 ms over 10.25 s is 120 permille.
        {123, 0, 10.25, 12.0},
        {123, 100, 11.0, 12.3},
        // In its first second a process has a share too: 30 ms over 0.75 s.
        {3, 1000, 10.75, 4.0},
        // Truncated, never rounded: 19.99 s over 2,000 s is 9.995 permille.
        {1999, 0, 2000.0, 0.9},
        {999, 0, 10.0, 99.9},
        // Above 99.9 a whole number, tenths dropped.
        {1000, 0, 10.0, 100.0},
        {2567, 0, 10.0, 256.0},
        // Whole milliseconds: 2 ticks at 300 Hz are 6 ms, not 6.67.
        {2, 0, 0.5, 1.2, 300},
        // Started "after" the clock, or right now: no share.
        {50, 2000, 10.0, 0.0},
        {50, 1000, 10.0, 0.0},
        {0, 0, 100.0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(kernel::psCpuPercent(c.ticks, c.startTicks, c.uptime, c.hertz), c.percent)
            << c.ticks << " " << c.startTicks << " " << c.uptime;
    }
    // A process started a moment ago does not overflow the share.
    EXPECT_DOUBLE_EQ(kernel::psCpuPercent(1000000, 0, 1e-9, 100), 429496729.0);
    // Tenths are the same doubles as ps's printed text read back.
    EXPECT_EQ(kernel::psCpuPercent(123, 0, 10.0, 100), QStringLiteral("12.3").toDouble());
    EXPECT_EQ(kernel::psCpuPercent(123, 0, 10.0, 0), 0.0);
}

TEST(KernelText, ResidentPagesOfStatm) {
    EXPECT_EQ(kernel::parseStatmResident("2436 472 417 4 0 87 0\n"), 472);
    EXPECT_EQ(kernel::parseStatmResident("0 0 0 0 0 0 0\n"), 0);
    EXPECT_EQ(kernel::parseStatmResident("2436\n"), std::nullopt);
    EXPECT_EQ(kernel::parseStatmResident("2436 x 1\n"), std::nullopt);
    EXPECT_EQ(kernel::parseStatmResident(""), std::nullopt);
}

TEST(KernelText, CommandNamesAreEscapedAsPsDoesInTheCLocale) {
    EXPECT_EQ(kernel::psCommandText("Web Content"), QStringLiteral("Web Content"));
    EXPECT_EQ(kernel::psCommandText("a) (b"), QStringLiteral("a) (b"));
    EXPECT_EQ(kernel::psCommandText("tab\there\nnl\x7f"), QStringLiteral("tab.here.nl."));
    EXPECT_EQ(kernel::psCommandText("caf\xc3\xa9\xff"), QStringLiteral("caf???"));
    EXPECT_EQ(kernel::psCommandText("kworker/0:1"), QStringLiteral("kworker/0:1"));
}

class ProcessTree : public ::testing::Test {
protected:
    QString root() const { return dir_.path(); }
    void write(const QString& relative, const QByteArray& contents) { writeFile(root() + relative, contents); }

    QTemporaryDir dir_;
};

TEST_F(ProcessTree, ReadsEveryProcessThatStillHasItsStat) {
    const long pageKilobytes = ::sysconf(_SC_PAGESIZE) / 1024;
    const long hertz = ::sysconf(_SC_CLK_TCK);
    write("/proc/uptime", "1000.50 7000.00\n");
    write("/proc/300/stat", testsupport::procStatLine(300, "a) (b c", 'S', 1, hertz * 2, hertz, 0, 10));
    write("/proc/1/stat", testsupport::procStatLine(1, "systemd", 'S', 0, hertz * 5, hertz * 5, 50 * hertz, 3000));
    write("/proc/20/stat", testsupport::procStatLine(20, "gone", 'Z', 300, 0, 0, 900 * hertz, 0));
    write("/proc/21/stat", testsupport::procStatLine(21, "kworker/0:1-events", 'I', 2, 0, 0, hertz, 0));
    write("/proc/22/stat", testsupport::procStatLine(22, "tab\tname\xc3\xa9", 'R', 1, 0, 0, hertz, 1));
    // Ended between the listing and the read: its folder is there, its stat
    // is not; or what is left of it cannot be read as a stat line.
    makeFolder(root() + QStringLiteral("/proc/400"));
    write("/proc/401/stat", "");
    write("/proc/402/stat", "402 (half");
    // A process without a name prints no command column in ps.
    write("/proc/403/stat", testsupport::procStatLine(403, "", 'S', 1, 0, 0, hertz, 5));
    // A resident size past what a byte count can hold is no reading.
    write("/proc/404/stat", testsupport::procStatLine(404, "huge", 'S', 1, 0, 0, hertz, 5));
    write("/proc/404/statm", "1 9223372036854775807 0 0 0 0 0\n");
    // Not processes.
    write("/proc/self/stat", testsupport::procStatLine(999, "self", 'S', 1, 0, 0, 0, 1));
    write("/proc/12a/stat", testsupport::procStatLine(12, "mixed", 'S', 1, 0, 0, 0, 1));
    write("/proc/meminfo", "MemTotal: 1 kB\n");

    const auto statuses = processStatuses(root());
    ASSERT_TRUE(statuses);
    ASSERT_EQ(statuses->size(), 5u);
    const ProcessStatus& init = (*statuses)[0];
    EXPECT_EQ(init.pid, 1);
    EXPECT_EQ(init.parent, 0);
    EXPECT_EQ(init.state, 'S');
    // 10 s of processor time over 950.5 s: 10.5 permille.
    EXPECT_DOUBLE_EQ(init.cpu, 1.0);
    EXPECT_EQ(init.residentKilobytes, 3000 * pageKilobytes);
    EXPECT_EQ(init.command, QStringLiteral("systemd"));

    EXPECT_EQ((*statuses)[1].pid, 20);
    EXPECT_EQ((*statuses)[1].state, 'Z');
    EXPECT_EQ((*statuses)[1].parent, 300);
    EXPECT_EQ((*statuses)[2].command, QStringLiteral("kworker/0:1-events"));
    EXPECT_EQ((*statuses)[2].residentKilobytes, 0);
    EXPECT_EQ((*statuses)[3].command, QStringLiteral("tab.name??"));
    const ProcessStatus& odd = (*statuses)[4];
    EXPECT_EQ(odd.pid, 300);
    EXPECT_EQ(odd.command, QStringLiteral("a) (b c"));
    // 3 s over 1,000.5 s: 2.998 permille, truncated.
    EXPECT_DOUBLE_EQ(odd.cpu, 0.2);
    EXPECT_EQ(odd.residentKilobytes, 10 * pageKilobytes);
}

TEST_F(ProcessTree, WithoutAClockEveryShareIsZeroAndWithoutATableNothingIsRead) {
    const long hertz = ::sysconf(_SC_CLK_TCK);
    write("/proc/7/stat", testsupport::procStatLine(7, "busy", 'R', 1, hertz * 100, 0, 0, 100));
    auto statuses = processStatuses(root());
    ASSERT_TRUE(statuses);
    ASSERT_EQ(statuses->size(), 1u);
    EXPECT_EQ(statuses->front().cpu, 0.0);

    write("/proc/uptime", "garbage\n");
    EXPECT_EQ(processStatuses(root())->front().cpu, 0.0);
    write("/proc/uptime", "200.00 1.00\n");
    EXPECT_DOUBLE_EQ(processStatuses(root())->front().cpu, 50.0);

    statuses = processStatuses(root() + QStringLiteral("/missing"));
    ASSERT_TRUE(statuses);
    EXPECT_TRUE(statuses->empty());
}

}  // namespace
