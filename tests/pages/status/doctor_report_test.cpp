/*
 * Pins the wording of the plain-text diagnostics report that doctorReport builds from a
 * DoctorInputs value. A shared set of inputs gives a complete report, and each test changes one
 * part of it and reads the line that depends on it. The order of the lines is part of what is
 * fixed: the battery is at index 5 and disk access at index 6.
 */
#include "pages/status/doctor_report.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Sizes are printed in decimal units, so 11'200'000'000 bytes read as 11.2 GB and 16'000'000'000
// as 16 GB. The battery and the scan issues stay unset, which gives "Unavailable" and "Clean scan
// pending".
DoctorInputs inputs() {
    DoctorInputs in;
    in.version = QStringLiteral("0.1");
    in.operatingSystem = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    in.processorCount = 8;
    SystemSample sample;
    sample.memoryUsed = 11'200'000'000;
    sample.memoryTotal = 16'000'000'000;
    sample.diskFree = 45'000'000'000;
    sample.diskTotal = 500'000'000'000;
    in.sample = sample;
    return in;
}

// Only the domain and the code vary, because they decide whether an issue counts as a refusal; the
// path and texts are filler.
CleanScanIssue issue(std::optional<QString> domain, std::optional<int> code) {
    return CleanScanIssue{QStringLiteral("~/Library/Mail"), QStringLiteral("Measure"), QStringLiteral("Refused."),
                          std::move(domain), code};
}

TEST(DoctorReport, NoReportWithoutASample) {
    DoctorInputs in = inputs();
    // The sample is the one part a report cannot do without. The other tests set one and can
    // therefore dereference the result directly.
    in.sample.reset();
    EXPECT_FALSE(doctorReport(in).has_value());
}

TEST(DoctorReport, SevenLinesWithoutATrailingLineFeed) {
    const std::optional<QString> report = doctorReport(inputs());
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(*report, QStringLiteral("Velmoret 0.1\n"
                                      "macOS Debian GNU/Linux 12 (bookworm)\n"
                                      "8 CPU cores\n"
                                      "Memory: 11.2 GB used of 16 GB\n"
                                      "Disk: 45 GB available of 500 GB\n"
                                      "Battery: Unavailable\n"
                                      "Disk Access: Clean scan pending"));
}

TEST(DoctorReport, WithoutAVersionTheProductIsFollowedByADash) {
    DoctorInputs in = inputs();
    in.version.clear();
    // The line feed belongs to the expected prefix, so nothing may follow the dash on that line.
    EXPECT_TRUE(doctorReport(in)->startsWith(QStringLiteral("Velmoret –\n")));
}

TEST(DoctorReport, BatteryLine) {
    struct Case {
        std::optional<BatteryReading> battery;
        QString line;
    };
    // The two flags stand for connected and charging. Charging wins at any level, even at 100%;
    // connected without charging reads "Charged" at 100% but "Connected to power" at 97%.
    const Case cases[] = {
        {std::nullopt, "Battery: Unavailable"},
        {BatteryReading{100, {}, {}, true, false, {}}, "Battery: 100% · Charged"},
        {BatteryReading{80, {}, {}, true, true, {}}, "Battery: 80% · Charging"},
        {BatteryReading{100, {}, {}, true, true, {}}, "Battery: 100% · Charging"},
        {BatteryReading{55, {}, {}, false, false, {}}, "Battery: 55% · On battery power"},
        {BatteryReading{97, {}, {}, true, false, {}}, "Battery: 97% · Connected to power"},
    };
    for (const Case& c : cases) {
        DoctorInputs in = inputs();
        in.sample->battery = c.battery;
        // value() gives an empty string when the line is missing, so a short report fails the
        // comparison instead of reading past the end.
        EXPECT_EQ(doctorReport(in)->split(u'\n').value(5), c.line);
    }
}

TEST(DoctorReport, DiskAccessCountsThePermissionRefusalsOfTheScan) {
    const QString posix = CleanScanIssue::posixErrorDomain();
    struct Case {
        QList<CleanScanIssue> issues;
        QString line;
    };
    // Of the six issues, two EPERM and one EACCES count, which makes 3. ENOENT is no refusal, and
    // an issue lacking its domain or its code is left out. An empty list is a finished scan with 0
    // refusals, unlike the unset one. The wording stays plural for 1.
    const Case cases[] = {
        {{}, "Disk Access: 0 restricted scan locations"},
        {{issue(posix, EPERM), issue(posix, EPERM), issue(posix, EACCES), issue(posix, ENOENT),
          issue(std::nullopt, EACCES), issue(posix, std::nullopt)},
         "Disk Access: 3 restricted scan locations"},
        {{issue(posix, EACCES)}, "Disk Access: 1 restricted scan locations"},
    };
    for (const Case& c : cases) {
        DoctorInputs in = inputs();
        in.scanIssues = c.issues;
        const QStringList lines = doctorReport(in)->split(u'\n');
        ASSERT_EQ(lines.size(), 7);
        EXPECT_EQ(lines[6], c.line);
    }
}

}  // namespace
