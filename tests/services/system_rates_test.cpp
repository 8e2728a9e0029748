/*
 * Builds samples in memory and checks the figures derived from them, without reading the machine.
 * Rates need two samples: the call is made on the later one and takes the earlier one as its
 * argument, with no result when the pair cannot be compared. The health tests start from a default
 * sample, let each case change a few fields, and compare the penalties in order, the score and the
 * label.
 */
#include "services/system_sample.h"
#include "tests/support/fixture_tree.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// The tests use four counters, with user time first and idle time third. Only differences between
// two samples matter, not the absolute values.
SystemSample withTicks(std::vector<std::uint32_t> ticks) {
    SystemSample sample;
    sample.cpuTicks = std::move(ticks);
    return sample;
}

// Interfaces and disk counters default to empty and zero, so a test names only what it measures.
SystemSample at(double timestamp, QMap<QString, InterfaceBytes> interfaces = {}, std::uint64_t read = 0,
                std::uint64_t written = 0) {
    SystemSample sample;
    sample.timestamp = timestamp;
    sample.interfaces = std::move(interfaces);
    sample.diskRead = read;
    sample.diskWritten = written;
    return sample;
}

TEST(Rates, ProcessorLoadFromTickDeltas) {
    struct Case {
        std::vector<std::uint32_t> before, after;
        std::optional<double> percent;
    };
    // In the first case the counters advance by 60, 20, 100 and 20, together 200, of which 100 are
    // idle, so the load is 50 %. No advance at all would divide by zero and gives no value, as
    // does a list without four counters on either side.
    const Case cases[] = {
        {{100, 50, 800, 50}, {160, 70, 900, 70}, 50.0},
        {{100, 50, 800, 50}, {100, 50, 800, 50}, std::nullopt},
        {{100, 50, 800}, {160, 70, 900, 70}, std::nullopt},
        {{100, 50, 800, 50}, {160, 70, 900}, std::nullopt},
        {{}, {160, 70, 900, 70}, std::nullopt},
        // The user counter wrapped: an advance of 16 against 16 idle.
        {{4294967290u, 0, 100, 0}, {10, 0, 116, 0}, 50.0},
        {{0, 0, 0, 0}, {0, 0, 40, 0}, 0.0},
        {{0, 0, 0, 0}, {30, 10, 0, 0}, 100.0},
    };
    for (const Case& c : cases) {
        // The later sample is the object and the earlier one the argument. Swapped, the unsigned
        // differences would wrap to huge numbers.
        const auto percent = withTicks(c.after).cpuPercent(withTicks(c.before));
        // This must stop the test on a mismatch, because the expected value is dereferenced below.
        ASSERT_EQ(percent.has_value(), c.percent.has_value());
        if (percent) {
            EXPECT_DOUBLE_EQ(*percent, *c.percent);
        }
    }
    // The first sample ever taken has no predecessor, so there is no load to report yet.
    EXPECT_EQ(withTicks({1, 1, 1, 1}).cpuPercent(std::nullopt), std::nullopt);
}

TEST(Rates, NetworkThroughputPerSecond) {
    const auto en0 = [](std::uint64_t received, std::uint64_t sent) {
        return QMap<QString, InterfaceBytes>{{QStringLiteral("en0"), {received, sent}}};
    };
    // Truncated toward zero: 4,001 bytes in 2 seconds is 2,000 a second.
    auto rates = at(12.0, en0(5001, 300)).networkRates(at(10.0, en0(1000, 100)));
    ASSERT_TRUE(rates);
    EXPECT_EQ(rates->down, 2000);
    EXPECT_EQ(rates->up, 100);

    // A reset counter adds nothing and takes nothing from the others; a new
    // interface adds nothing.
    QMap<QString, InterfaceBytes> before{{QStringLiteral("en0"), {1000, 1000}}, {QStringLiteral("en1"), {50, 50}}};
    // Per direction over one second: en0 received fell from 1000 to 10 and adds 0, en1 adds 100,
    // so down is 100. en0 sent adds 1000 and en1 fell from 50 to 40, so up is 1000. Counting en2
    // from zero would report its whole past as one second of traffic.
    QMap<QString, InterfaceBytes> after{{QStringLiteral("en0"), {10, 2000}},
                                        {QStringLiteral("en1"), {150, 40}},
                                        {QStringLiteral("en2"), {999999, 999999}}};
    rates = at(11.0, after).networkRates(at(10.0, before));
    ASSERT_TRUE(rates);
    EXPECT_EQ(rates->down, 100);
    EXPECT_EQ(rates->up, 1000);

    // Equal times would divide by zero and a clock going backwards would give negative rates, so
    // neither gives a value.
    EXPECT_EQ(at(10.0, en0(5, 5)).networkRates(at(10.0, en0(1, 1))), std::nullopt);
    EXPECT_EQ(at(9.0, en0(5, 5)).networkRates(at(10.0, en0(1, 1))), std::nullopt);
    // A later sample without interfaces yields no value rather than a rate of zero.
    EXPECT_EQ(at(12.0).networkRates(at(10.0, en0(1, 1))), std::nullopt);
    EXPECT_EQ(at(12.0, en0(5, 5)).networkRates(std::nullopt), std::nullopt);
}

TEST(Rates, DiskThroughputPerSecond) {
    auto rates = at(14.0, {}, 18000, 3000).diskRates(at(10.0, {}, 10000, 1000));
    ASSERT_TRUE(rates);
    EXPECT_DOUBLE_EQ(rates->read, 2000.0);
    EXPECT_DOUBLE_EQ(rates->write, 500.0);

    // The read counter fell, so it counts as 0 without spoiling the write rate. That is 1999 bytes
    // in 2 seconds, 999.5: disk rates keep the fraction that network rates drop.
    rates = at(12.0, {}, 4000, 3000).diskRates(at(10.0, {}, 10000, 1001));
    ASSERT_TRUE(rates);
    EXPECT_DOUBLE_EQ(rates->read, 0.0);
    EXPECT_DOUBLE_EQ(rates->write, 999.5);

    EXPECT_EQ(at(10.0, {}, 20, 20).diskRates(at(10.0, {}, 10, 10)), std::nullopt);
    EXPECT_EQ(at(10.0, {}, 20, 20).diskRates(std::nullopt), std::nullopt);
}

using testsupport::kDay;
constexpr double kMiB = 1048576;

// An expected penalty. Its place in the case's list matters as well, because factors are compared
// by index.
struct Factor {
    const char* name;
    double penalty;
};

TEST(Health, ScoresFactorsAndLabels) {
    struct Case {
        const char* what;
        // Changes a default sample, so what a case leaves alone is checked to cost nothing.
        std::function<void(SystemSample&)> machine;
        // Load and disk rates come from two samples, so health() takes them as arguments instead
        // of finding them in the sample.
        std::optional<double> cpu;
        std::optional<DiskRates> diskIO;
        std::vector<Factor> factors;
        int score;
        const char* label;
    };
    const auto none = [](SystemSample&) {};
    // The returned function captures by value, since it runs long after these parameters are gone.
    const auto battery = [](std::optional<int> health, std::optional<int> cycles) {
        return [=](SystemSample& s) {
            BatteryReading reading;
            reading.health = health;
            reading.cycles = cycles;
            s.battery = reading;
        };
    };
    // Penalties are subtracted from 100 and the fraction of the score is dropped: memory at 88 %
    // costs 12.5, and 87.5 becomes 87. CPU at 85 costs 15, but 85.5 costs 35.5 * 30 / 50 = 21.3
    // and leaves 78. Disk traffic is read plus write: 60 MiB/s costs 1, 100 costs 5, and both 200
    // and 500 cost 10.
    const Case cases[] = {
        {"nothing wrong", none, 50.0, DiskRates{50 * kMiB, 0}, {}, 100, "Excellent"},
        {"busy, full, pressed and up for days",
         [](SystemSample& s) {
             // Memory costs about 3.47, pressure 15, disk about 3.85 and uptime 1. Together that
             // is 23.32, which leaves 76.68 and so a score of 76.
             s.memoryPercent = 75;
             s.pressure = 4;
             // 150 of 1000 free means 85 % used, and the penalty counts the 5 points above 80.
             s.diskTotal = 1000;
             s.diskFree = 150;
             s.uptime = 10 * kDay;
         },
         std::nullopt,
         std::nullopt,
         {{"Memory", 5 * 12.5 / 18}, {"Memory pressure", 15}, {"Disk", 5 * 10.0 / 13}, {"Uptime", 1}},
         76,
         "Good"},
        // The two rules of each pair do not meet at their boundary.
        {"cpu at 85", none, 85.0, std::nullopt, {{"CPU", 15}}, 85, "Excellent"},
        {"cpu above 85", none, 85.5, std::nullopt, {{"CPU", 35.5 * 30 / 50}}, 78, "Good"},
        {"memory at 88",
         [](SystemSample& s) { s.memoryPercent = 88; },
         std::nullopt,
         std::nullopt,
         {{"Memory", 12.5}},
         87,
         "Excellent"},
        {"memory above 88",
         [](SystemSample& s) { s.memoryPercent = 88.3; },
         std::nullopt,
         std::nullopt,
         {{"Memory", 18.3 * 25 / 30}},
         84,
         "Good"},
        {"disk at 93",
         [](SystemSample& s) {
             // 93 % used is 13 points above 80, so 13 * 10 / 13 gives 10.
             s.diskTotal = 100;
             s.diskFree = 7;
         },
         std::nullopt,
         std::nullopt,
         {{"Disk", 10}},
         90,
         "Excellent"},
        {"disk full",
         [](SystemSample& s) {
             s.diskTotal = 100;
             s.diskFree = 0;
         },
         std::nullopt,
         std::nullopt,
         {{"Disk", 20}},
         80,
         "Good"},
        {"no disk capacity",
         [](SystemSample& s) {
             // With no capacity the used share cannot be computed, so the disk adds no factor
             // instead of dividing by zero.
             s.diskTotal = 0;
             s.diskFree = 0;
         },
         std::nullopt,
         std::nullopt,
         {},
         100,
         "Excellent"},
        {"100 MiB/s read", none, std::nullopt, DiskRates{100 * kMiB, 0}, {{"Disk I/O", 5}}, 95, "Excellent"},
        {"200 MiB/s", none, std::nullopt, DiskRates{100 * kMiB, 100 * kMiB}, {{"Disk I/O", 10}}, 90, "Excellent"},
        {"pressure warning",
         [](SystemSample& s) { s.pressure = 2; },
         std::nullopt,
         std::nullopt,
         {{"Memory pressure", 5}},
         95,
         "Excellent"},
        {"pressure unknown", [](SystemSample& s) { s.pressure = 0; }, std::nullopt, std::nullopt, {}, 100, "Excellent"},
        {"worn battery", battery(59, std::nullopt), std::nullopt, std::nullopt, {{"Battery", 5}}, 95, "Excellent"},
        {"tired battery", battery(60, std::nullopt), std::nullopt, std::nullopt, {{"Battery", 2}}, 98, "Excellent"},
        {"healthy battery, many cycles",
         battery(85, 1200),
         std::nullopt,
         std::nullopt,
         {{"Battery", 2}},
         98,
         "Excellent"},
        {"healthy battery, cycles unknown",
         battery(85, std::nullopt),
         std::nullopt,
         std::nullopt,
         {},
         100,
         "Excellent"},
        {"battery health unknown", battery(std::nullopt, 2000), std::nullopt, std::nullopt, {}, 100, "Excellent"},
        {"up a week", [](SystemSample& s) { s.uptime = 7 * kDay; }, std::nullopt, std::nullopt, {}, 100, "Excellent"},
        {"up two weeks",
         [](SystemSample& s) { s.uptime = 14 * kDay; },
         std::nullopt,
         std::nullopt,
         {{"Uptime", 1}},
         99,
         "Excellent"},
        {"up longer",
         [](SystemSample& s) { s.uptime = 14 * kDay + 1; },
         std::nullopt,
         std::nullopt,
         {{"Uptime", 3}},
         97,
         "Excellent"},
        // Label edges: 84, 64, 45 and 44.
        {"score 84",
         [](SystemSample& s) { s.pressure = 4; },
         std::nullopt,
         DiskRates{60 * kMiB, 0},
         {{"Memory pressure", 15}, {"Disk I/O", 1}},
         84,
         "Good"},
        {"score 64",
         [](SystemSample& s) {
             // 30 + 5 + 1 = 36 leaves 64, one of the scores labelled Fair.
             s.pressure = 2;
             s.uptime = 8 * kDay;
         },
         100.0,
         std::nullopt,
         {{"CPU", 30}, {"Memory pressure", 5}, {"Uptime", 1}},
         64,
         "Fair"},
        {"score 45",
         [](SystemSample& s) { s.pressure = 4; },
         100.0,
         DiskRates{0, 200 * kMiB},
         {{"CPU", 30}, {"Memory pressure", 15}, {"Disk I/O", 10}},
         45,
         "Fair"},
        {"score 44",
         [](SystemSample& s) {
             // One point of uptime more than the case before, 56 in all, moves the label from Fair
             // to Needs Attention.
             s.pressure = 4;
             s.uptime = 8 * kDay;
         },
         100.0,
         DiskRates{0, 200 * kMiB},
         {{"CPU", 30}, {"Memory pressure", 15}, {"Disk I/O", 10}, {"Uptime", 1}},
         44,
         "Needs Attention"},
        {"everything wrong",
         [](SystemSample& s) {
             // The penalties add up to 108, so the score has to stop at 0 instead of reaching -8.
             s.memoryPercent = 100;
             s.pressure = 4;
             s.diskTotal = 100;
             s.diskFree = 0;
             BatteryReading reading;
             reading.health = 40;
             s.battery = reading;
             s.uptime = 30 * kDay;
         },
         100.0,
         DiskRates{500 * kMiB, 0},
         {{"CPU", 30},
          {"Memory", 25},
          {"Memory pressure", 15},
          {"Disk", 20},
          {"Disk I/O", 10},
          {"Battery", 5},
          {"Uptime", 3}},
         0,
         "Needs Attention"},
    };
    for (const Case& c : cases) {
        SystemSample sample;
        c.machine(sample);
        const HealthScore health = sample.health(c.cpu, c.diskIO);
        // Stops before the indexing below can run past the end, and catches a factor that should
        // not have been added.
        ASSERT_EQ(static_cast<std::size_t>(health.factors.size()), c.factors.size()) << c.what;
        for (std::size_t i = 0; i < c.factors.size(); ++i) {
            EXPECT_EQ(health.factors[static_cast<qsizetype>(i)].name, QString::fromLatin1(c.factors[i].name)) << c.what;
            // Some penalties are fractions such as 5 * 12.5 / 18, so they are compared with a
            // tolerance.
            EXPECT_NEAR(health.factors[static_cast<qsizetype>(i)].penalty, c.factors[i].penalty, 1e-9) << c.what;
        }
        EXPECT_EQ(health.score, c.score) << c.what;
        EXPECT_EQ(health.label, QString::fromLatin1(c.label)) << c.what;
    }
}

}  // namespace
