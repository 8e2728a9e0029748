/*
 * Checks the status texts against exact strings, and the sparkline against exact points. The cases
 * sit on the edges where a text changes: halves that round up, values that are missing as opposed
 * to zero, and inputs outside their normal range. Most tests call a function directly with a small
 * sample, and two run a table of cases through a loop. The load test also changes the default
 * locale, which is shared by the whole process, so a scope object restores it.
 */
#include "pages/status/status_texts.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace StatusTexts;

// Sets the default locale for one test and puts the previous one back.
class LocaleScope {
public:
    // The old default is copied in the initialiser, before the body replaces it.
    explicit LocaleScope(const QString& name) : previous_(QLocale()) { QLocale::setDefault(QLocale(name)); }
    ~LocaleScope() { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

TEST(StatusTexts, PercentRoundsHalvesAwayFromZeroAndShowsADashWithoutAValue) {
    EXPECT_EQ(percentText(std::nullopt), QStringLiteral("–"));
    // 12.5 tells the rule apart from rounding halves to even, which would give 12.
    EXPECT_EQ(percentText(12.5), QStringLiteral("13%"));
    EXPECT_EQ(percentText(12.4), QStringLiteral("12%"));
    EXPECT_EQ(percentText(0.0), QStringLiteral("0%"));
    EXPECT_EQ(percentText(99.5), QStringLiteral("100%"));
}

TEST(StatusTexts, CpuDetailWritesTheLoadInTheUsersLocaleOnlyForThreeValues) {
    SystemSample sample;
    sample.load = {1.5, 0.25, 10.004};
    {
        // Each locale lives in its own block, so the English default is undone before the German
        // one is set.
        LocaleScope english(QStringLiteral("en_US"));
        EXPECT_EQ(cpuDetail(sample, 8), QStringLiteral("Load 1.50 / 0.25 / 10.00 · 8 cores"));
    }
    {
        LocaleScope german(QStringLiteral("de_DE"));
        EXPECT_EQ(cpuDetail(sample, 8), QStringLiteral("Load 1,50 / 0,25 / 10,00 · 8 cores"));
    }
    // None, two and four values: the load is left out entirely, not shown in part, and only the
    // cores remain.
    for (const std::vector<double>& load : {std::vector<double>{}, {1.0, 2.0}, {1.0, 2.0, 3.0, 4.0}}) {
        sample.load = load;
        EXPECT_EQ(cpuDetail(sample, 4), QStringLiteral("4 cores")) << load.size() << " values";
    }
}

TEST(StatusTexts, MemoryDetailAddsTheSwapOnlyWhenKnown) {
    SystemSample sample;
    sample.memoryUsed = 11'200'000'000;
    EXPECT_EQ(memoryDetail(sample), QStringLiteral("11.2 GB"));
    // A swap of zero is a known value and gets its own text; only an unset one is left out.
    sample.swap = 0;
    EXPECT_EQ(memoryDetail(sample), QStringLiteral("11.2 GB · Zero KB swap"));
    sample.swap = 1'100'000'000;
    EXPECT_EQ(memoryDetail(sample), QStringLiteral("11.2 GB · 1.1 GB swap"));
}

TEST(StatusTexts, DiskDetailAddsTheRatesCutToWholeBytes) {
    EXPECT_EQ(diskDetail(455'000'000'000, 0.91, std::nullopt), QStringLiteral("455 GB used · 91%"));
    // The rates lose their fraction before formatting: 1499.9 becomes 1499 bytes and shows as 1
    // KB, and 0.7 becomes 0 and shows as Zero KB. The share rounds instead, from 90.5 to 91%.
    EXPECT_EQ(diskDetail(455'000'000'000, 0.905, DiskRates{1'499.9, 0.7}),
              QStringLiteral("455 GB used · 91% · R 1 KB/s W Zero KB/s"));
    EXPECT_EQ(diskDetail(0, 0, DiskRates{1'500'000, 250'000}),
              QStringLiteral("Zero KB used · 0% · R 1.5 MB/s W 250 KB/s"));
}

TEST(StatusTexts, BatteryStatesAndTheirDetailLine) {
    struct Case {
        std::optional<BatteryReading> battery;
        QString detail;
        QString line;
    };
    // On power without charging, 100 reads as charged and 99 only as connected. The last case
    // charges with the power flag off, so charging takes precedence. A temperature of 30.5 rounds
    // to 31°C, while 0.0 and -2.0 add nothing. The longer line appends capacity first, then
    // cycles, each only when present.
    const Case cases[] = {
        {std::nullopt, "No battery detected", "No battery detected"},
        {BatteryReading{100, std::nullopt, std::nullopt, true, false, std::nullopt}, "Charged", "Charged"},
        {BatteryReading{99, std::nullopt, std::nullopt, true, false, std::nullopt}, "Connected to power",
         "Connected to power"},
        {BatteryReading{100, 5, 97, true, true, 0.0}, "Charging", "Charging · 97% capacity · 5 cycles"},
        {BatteryReading{40, 812, std::nullopt, false, false, 30.5}, "On battery power · 31°C",
         "On battery power · 31°C · 812 cycles"},
        {BatteryReading{40, std::nullopt, 88, false, true, -2.0}, "Charging", "Charging · 88% capacity"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(batteryDetail(c.battery), c.detail);
        EXPECT_EQ(batteryLine(c.battery), c.line);
    }
}

TEST(StatusTexts, UptimeKeepsAtMostTwoUnits) {
    // The 59 minutes are dropped, not rounded up into a fourth hour.
    EXPECT_EQ(uptimeText(2 * 86400 + 3 * 3600 + 59 * 60), QStringLiteral("Up 2d 3h"));
    EXPECT_EQ(uptimeText(5 * 3600 + 12 * 60 + 40), QStringLiteral("Up 5h 12m"));
    // With zero hours the minutes do not move up to second place, so one day and seven minutes is
    // just one day.
    EXPECT_EQ(uptimeText(86400 + 7 * 60), QStringLiteral("Up 1d"));
    EXPECT_EQ(uptimeText(42), QStringLiteral("Up 0m"));
}

TEST(StatusTexts, FactorsOfHalfAPointOrMoreWithAMinusSign) {
    // 0.49 falls below the limit and loses its row, while 0.5 stays and rounds to 1. The rows keep
    // the order of the input, and the sign is a true minus character, not a hyphen.
    const QList<FactorRow> rows = healthFactorRows(
        {{QStringLiteral("CPU"), 0.49}, {QStringLiteral("Memory"), 0.5}, {QStringLiteral("Disk"), 12.5},
         {QStringLiteral("Uptime"), 3}});
    // Stops here on a wrong size, since the next lines index the rows.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].name, QStringLiteral("Memory"));
    EXPECT_EQ(rows[0].points, QStringLiteral("−1 pts"));
    EXPECT_EQ(rows[1].points, QStringLiteral("−13 pts"));
    EXPECT_EQ(rows[2].points, QStringLiteral("−3 pts"));
    EXPECT_TRUE(healthFactorRows({{QStringLiteral("CPU"), 0.2}}).isEmpty());
}

TEST(StatusTexts, ZombieLineOnlyWithZombies) {
    SystemSample sample;
    EXPECT_FALSE(zombieLine(sample).has_value());
    sample.zombieCount = 3;
    sample.zombies = {{812, QStringLiteral("buildd"), 2}, {1504, QStringLiteral("PID 1504"), 1}};
    EXPECT_EQ(zombieLine(sample), QStringLiteral("3 zombie processes · buildd (812) ×2, PID 1504 (1504) ×1"));
}

TEST(StatusTexts, VolumeFractionsNeverGoBelowZeroOrDivideByZero) {
    SystemSample sample;
    // The totals are still zero here, so a plain division would not give 0.
    EXPECT_EQ(memoryFraction(sample), 0);
    EXPECT_EQ(diskFraction(sample), 0);
    sample.diskTotal = 100;
    // More free than total would make the used space 100 - 150 = -50; it is held at 0.
    sample.diskFree = 150;
    EXPECT_EQ(diskUsed(sample), 0);
    EXPECT_EQ(diskFraction(sample), 0);
    sample.diskFree = 10;
    EXPECT_EQ(diskUsed(sample), 90);
    EXPECT_DOUBLE_EQ(diskFraction(sample), 0.9);
}

TEST(Sparkline, PointsFollowTheScaleRules) {
    // The y axis points down, so 20 is the bottom edge and 0 the top. Points spread over the full
    // width: four values lie 120 / 3 = 40 apart.
    const QSizeF box(120, 20);
    struct Case {
        QList<double> values;
        std::optional<double> maximum;
        QList<QPointF> points;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {{}, 100.0, {}},
        // One value: the step is the width, a lone point at the start.
        {{50}, 100.0, {{0, 10}}},
        // Against 100, 50 % lies at half height.
        {{0, 50, 100, 150}, 100.0, {{0, 20}, {40, 10}, {80, 0}, {120, 0}}},
        // Without a maximum the largest value is the top.
        {{2, 4}, std::nullopt, {{0, 10}, {120, 0}}},
        // All zeros: scale 1, along the bottom edge.
        {{0, 0, 0}, std::nullopt, {{0, 20}, {60, 20}, {120, 20}}},
        // A scale below 1 is raised to 1; negative and undefined go to the bottom.
        {{0.5, -3, nan}, std::nullopt, {{0, 10}, {60, 20}, {120, 20}}},
    };
    for (const Case& c : cases) {
        const QList<QPointF> points = sparklinePoints(c.values, c.maximum, box);
        // Equal sizes are required before the loop, which indexes both lists with the same i.
        ASSERT_EQ(points.size(), c.points.size());
        for (qsizetype i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x(), c.points[i].x(), 1e-9) << i;
            EXPECT_NEAR(points[i].y(), c.points[i].y(), 1e-9) << i;
        }
    }
}

}  // namespace
