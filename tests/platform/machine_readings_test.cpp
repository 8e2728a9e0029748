/*
 * Tests the machine readings in three layers. The KernelText tests pass literal text to the
 * parsers, without touching a file. The MachineTree tests write a small imitation of /proc and
 * /sys below a temporary folder and hand that folder to the readers as their root, which covers
 * finding and choosing the files as well. The last test asks the running machine itself and can
 * therefore check only relations between values.
 */
#include "platform/machine_readings.h"
#include "platform/linux/kernel_text.h"
#include "tests/support/fixture_tree.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace platform;
using testsupport::makeFolder;
using testsupport::writeFile;

TEST(KernelText, FoldsProcStatIntoFourCounters) {
    struct Case {
        const char* text;
        // An empty user marks text that must be rejected, and the other three are then not looked
        // at.
        std::optional<std::uint64_t> user, system, idle, nice;
    };
    // In the first row system is 50 + 3 + 4 + 5 = 62, the kernel's own time plus irq, softirq and
    // steal, and idle is 800 + 20 = 820 with iowait. The two guest columns of 9 are left out, as
    // Linux already counts them in user and nice. Columns missing at the end of a line count as 0,
    // but fewer than four numbers, or a word among them, give no result.
    const Case cases[] = {
        // user nice system idle iowait irq softirq steal guest guest_nice
        {"cpu  100 7 50 800 20 3 4 5 9 9\ncpu0 1 2 3 4 5 6 7 8 0 0\n", 100, 62, 820, 7},
        // Kernels before 2.6 stop after idle.
        {"cpu 10 1 5 90\n", 10, 5, 90, 1},
        {"intr 5\ncpu  1 2 3 4 5 6 7\n", 1, 3 + 6 + 7, 4 + 5, 2},
        // Only the aggregate line counts.
        {"cpu0 1 2 3 4 5 6 7 8\n", std::nullopt, {}, {}, {}},
        {"cpu 1 2 3\n", std::nullopt, {}, {}, {}},
        {"cpu 1 two 3 4\n", std::nullopt, {}, {}, {}},
        {"", std::nullopt, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const auto ticks = kernel::parseProcStat(c.text);
        // Both sides must agree on whether there is a result before the optionals are dereferenced
        // below.
        ASSERT_EQ(ticks.has_value(), c.user.has_value()) << c.text;
        if (!ticks) continue;
        EXPECT_EQ(ticks->user, *c.user) << c.text;
        EXPECT_EQ(ticks->system, *c.system) << c.text;
        EXPECT_EQ(ticks->idle, *c.idle) << c.text;
        EXPECT_EQ(ticks->nice, *c.nice) << c.text;
    }
}

TEST(KernelText, MemoryInUseIsWhatCannotBeHandedOut) {
    const QByteArray meminfo =
        "MemTotal:       16000000 kB\nMemFree:          500000 kB\nMemAvailable:    4000000 kB\n"
        "Inactive:        9000000 kB\nSwapTotal:       2000000 kB\nSwapFree:        1500000 kB\n"
        "HugePages_Total:       0\n";
    const auto usage = kernel::memoryUsageFromMeminfo(meminfo);
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->total, 16000000LL * 1024);
    // Used is total less available: 16000000 - 4000000 = 12000000 kB. MemFree and Inactive are in
    // the text to show that they do not enter the sum.
    EXPECT_EQ(usage->used, 12000000LL * 1024);
    // The swap in use is 2000000 - 1500000 = 500000 kB, turned into bytes.
    EXPECT_EQ(kernel::swapUsedFromMeminfo(meminfo), 500000LL * 1024);

    // Without swap the answer is 0, not none; without the counters, none.
    EXPECT_EQ(kernel::swapUsedFromMeminfo("SwapTotal: 0 kB\nSwapFree: 0 kB\n"), 0);
    EXPECT_EQ(kernel::swapUsedFromMeminfo("MemTotal: 5 kB\n"), std::nullopt);
    // MemFree does not stand in for a missing MemAvailable, and a total of 0 counts as no reading.
    EXPECT_EQ(kernel::memoryUsageFromMeminfo("MemTotal: 16000000 kB\nMemFree: 1 kB\n"), std::nullopt);
    EXPECT_EQ(kernel::memoryUsageFromMeminfo("MemTotal: 0 kB\nMemAvailable: 0 kB\n"), std::nullopt);
}

// The level rests on the avg10 figures: an avg60 of 50.00 still gives 1. A "some" of 9.99 stays at
// 1 and 10.00 gives 2, while a "full" of 10.00 beside a "some" of 35.10 gives 4. The "full" line
// may be absent, and 0 means that no figure could be read.
TEST(KernelText, MemoryPressureLevels) {
    struct Case {
        const char* text;
        int level;
    };
    const Case cases[] = {
        {"some avg10=0.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n", 1},
        {"some avg10=9.99 avg60=50.00 avg300=0.00 total=0\nfull avg10=9.99 avg60=0.00 avg300=0.00 total=0\n", 1},
        {"some avg10=10.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=2.00 avg60=0.00 avg300=0.00 total=0\n", 2},
        {"some avg10=35.10 avg60=0.00 avg300=0.00 total=0\nfull avg10=10.00 avg60=0.00 avg300=0.00 total=0\n", 4},
        {"some avg10=12.00 avg60=0.00 avg300=0.00 total=0\n", 2},
        {"", 0},
        {"some avg10=high\n", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(kernel::memoryPressureFromText(c.text), c.level) << c.text;
}

TEST(KernelText, DefaultRouteIsTheUpRouteWithTheLowestMetric) {
    const QByteArray header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    // The second line has the destination of a local network, so it is no default route. Of the
    // other three, wlan0 loses with metric 600, and wg0 and the last eth0 tie at 50, where the
    // earlier line wins.
    EXPECT_EQ(kernel::parseDefaultRoute(header + "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                                                 "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
                                                 "wg0\t00000000\t00000000\t0001\t0\t0\t50\t00000000\t0\t0\t0\n"
                                                 "eth0\t00000000\t0101A8C0\t0003\t0\t0\t50\t00000000\t0\t0\t0\n"),
              QStringLiteral("wg0"));
    // A route that is down, or one with a mask, is not the default.
    EXPECT_EQ(kernel::parseDefaultRoute(header + "tun0\t00000000\t00000000\t0000\t0\t0\t0\t00000000\t0\t0\t0\n"
                                                 "eth0\t00000000\t0101A8C0\t0003\t0\t0\t0\t000000FF\t0\t0\t0\n"),
              std::nullopt);
    // The header alone must not be taken for a route.
    EXPECT_EQ(kernel::parseDefaultRoute(header), std::nullopt);
}

TEST(KernelText, BatteryAttributesBecomeSmartBatteryKeys) {
    // Energy first, in µWh, with the temperature in tenths of a degree.
    const QVariantMap energy = kernel::batteryPropertiesFrom({{QStringLiteral("status"), "Discharging\n"},
                                                              {QStringLiteral("energy_now"), "30000000\n"},
                                                              {QStringLiteral("energy_full"), "45000000\n"},
                                                              {QStringLiteral("energy_full_design"), "50000000\n"},
                                                              {QStringLiteral("charge_now"), "1\n"},
                                                              {QStringLiteral("capacity"), "66\n"},
                                                              {QStringLiteral("cycle_count"), "412\n"},
                                                              {QStringLiteral("temp"), "305\n"}},
                                                             false);
    // Both charge_now, set to 1, and the percentage of 66 are present but lose to the energy
    // figures.
    EXPECT_EQ(energy.value(QStringLiteral("CurrentCapacity")).toLongLong(), 30000000);
    EXPECT_EQ(energy.value(QStringLiteral("MaxCapacity")).toLongLong(), 45000000);
    // The raw maximum repeats the full capacity measured now, not the design value of 50000000.
    EXPECT_EQ(energy.value(QStringLiteral("AppleRawMaxCapacity")).toLongLong(), 45000000);
    EXPECT_EQ(energy.value(QStringLiteral("DesignCapacity")).toLongLong(), 50000000);
    EXPECT_EQ(energy.value(QStringLiteral("CycleCount")).toLongLong(), 412);
    // The kernel's 305 tenths become 30.5 degrees.
    EXPECT_DOUBLE_EQ(energy.value(QStringLiteral("Temperature")).toDouble(), 30.5);
    EXPECT_EQ(energy.value(QStringLiteral("IsCharging")), QVariant(false));
    // The last argument carries what the adapter says about itself, here that it is offline.
    EXPECT_EQ(energy.value(QStringLiteral("ExternalConnected")), QVariant(false));

    // Charge in µAh when the battery gives no energy; no design capacity, no
    // design key.
    const QVariantMap charge = kernel::batteryPropertiesFrom({{QStringLiteral("status"), "Charging\n"},
                                                              {QStringLiteral("charge_now"), "2000000\n"},
                                                              {QStringLiteral("charge_full"), "4000000\n"}},
                                                             std::nullopt);
    EXPECT_EQ(charge.value(QStringLiteral("CurrentCapacity")).toLongLong(), 2000000);
    EXPECT_EQ(charge.value(QStringLiteral("MaxCapacity")).toLongLong(), 4000000);
    EXPECT_FALSE(charge.contains(QStringLiteral("DesignCapacity")));
    EXPECT_FALSE(charge.contains(QStringLiteral("Temperature")));
    EXPECT_FALSE(charge.contains(QStringLiteral("CycleCount")));
    EXPECT_EQ(charge.value(QStringLiteral("IsCharging")), QVariant(true));
    // With no word from an adapter, the status decides, and a charging battery implies external
    // power.
    EXPECT_EQ(charge.value(QStringLiteral("ExternalConnected")), QVariant(true));

    // Only the kernel's percentage: out of 100, no health keys.
    const QVariantMap percent = kernel::batteryPropertiesFrom(
        {{QStringLiteral("status"), "Not charging\n"}, {QStringLiteral("capacity"), "80\n"}}, std::nullopt);
    EXPECT_EQ(percent.value(QStringLiteral("CurrentCapacity")).toLongLong(), 80);
    EXPECT_EQ(percent.value(QStringLiteral("MaxCapacity")).toLongLong(), 100);
    EXPECT_FALSE(percent.contains(QStringLiteral("AppleRawMaxCapacity")));
    // "Not charging" differs from "Discharging": the battery is at rest on external power, so the
    // machine counts as plugged in.
    EXPECT_EQ(percent.value(QStringLiteral("ExternalConnected")), QVariant(true));

    // An adapter that reports itself wins over the battery's status.
    const QVariantMap unplugged = kernel::batteryPropertiesFrom(
        {{QStringLiteral("status"), "Full\n"}, {QStringLiteral("capacity"), "100\n"}}, false);
    EXPECT_EQ(unplugged.value(QStringLiteral("ExternalConnected")), QVariant(false));
}

// Holds the imitation root. It starts empty, so a test sees just the kernel files it has written,
// and QTemporaryDir deletes the folder when the fixture goes.
class MachineTree : public ::testing::Test {
protected:
    QString root() const { return dir_.path(); }
    // The relative path must begin with a slash, because it is appended to the root as it is.
    void write(const QString& relative, const QByteArray& contents) { writeFile(root() + relative, contents); }

    QTemporaryDir dir_;
};

// What counts as neutral depends on the reading: mostly an empty optional, but level 0 for
// pressure, an empty list for interfaces and zeros for the disk counters.
TEST_F(MachineTree, MissingKernelFilesGiveNeutralReadings) {
    EXPECT_EQ(cpuLoadTicks(root()), std::nullopt);
    EXPECT_EQ(memoryUsage(root()), std::nullopt);
    EXPECT_EQ(swapUsed(root()), std::nullopt);
    EXPECT_EQ(memoryPressureLevel(root()), 0);
    EXPECT_TRUE(networkInterfaces(root()).empty());
    EXPECT_EQ(defaultRouteInterface(root()), std::nullopt);
    EXPECT_EQ(diskByteCounters(root()).read, 0u);
    EXPECT_EQ(diskByteCounters(root()).written, 0u);
    EXPECT_EQ(gpuBusyPercent(root()), std::nullopt);
    EXPECT_EQ(batteryProperties(root()), std::nullopt);
}

TEST_F(MachineTree, ReadsEveryInterfaceWithItsFlagsAndCounters) {
    // In the flags, bit 0x1 means up and bit 0x8 means loopback. So 0x1003 is up, 0x9 is up and
    // loopback, and 0x82 is down.
    write("/sys/class/net/eth0/flags", "0x1003\n");
    // This value does not fit in 32 bits, so a narrower counter would be caught.
    write("/sys/class/net/eth0/statistics/rx_bytes", "123456789012\n");
    write("/sys/class/net/eth0/statistics/tx_bytes", "42\n");
    write("/sys/class/net/lo/flags", "0x9\n");
    write("/sys/class/net/lo/statistics/rx_bytes", "7\n");
    write("/sys/class/net/lo/statistics/tx_bytes", "7\n");
    write("/sys/class/net/ifb0/flags", "0x82\n");
    write("/sys/class/net/ifb0/statistics/rx_bytes", "0\n");
    write("/sys/class/net/ifb0/statistics/tx_bytes", "0\n");
    // Without counters an interface cannot be counted at all.
    write("/sys/class/net/wlan0/flags", "0x1003\n");

    const auto interfaces = networkInterfaces(root());
    // Four interfaces were written and wlan0 is dropped. The rest are expected in order of name,
    // not in the order of writing, which had lo before ifb0.
    ASSERT_EQ(interfaces.size(), 3u);
    EXPECT_EQ(interfaces[0].name, QStringLiteral("eth0"));
    EXPECT_TRUE(interfaces[0].up);
    EXPECT_FALSE(interfaces[0].loopback);
    EXPECT_EQ(interfaces[0].received, 123456789012u);
    EXPECT_EQ(interfaces[0].sent, 42u);
    EXPECT_EQ(interfaces[1].name, QStringLiteral("ifb0"));
    EXPECT_FALSE(interfaces[1].up);
    EXPECT_EQ(interfaces[2].name, QStringLiteral("lo"));
    EXPECT_TRUE(interfaces[2].up);
    EXPECT_TRUE(interfaces[2].loopback);
}

TEST_F(MachineTree, DiskBytesCountWholeDisksOnly) {
    // After the device name, the third number is sectors read and the seventh sectors written. The
    // partition and dm-0 repeat traffic that nvme0n1 already counts, so adding them would count
    // the same bytes more than once. The sda line stops too early to hold both numbers and is
    // passed over.
    write("/proc/diskstats",
          "   7       0 loop0 500 0 1000 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
          " 259       0 nvme0n1 100 0 2000 0 50 0 4000 0 0 0 0 0 0 0 0 0 0\n"
          " 259       1 nvme0n1p1 90 0 1900 0 40 0 3900 0 0 0 0 0 0 0 0 0 0\n"
          " 253       0 dm-0 80 0 1800 0 30 0 3800 0 0 0 0 0 0 0 0 0 0\n"
          " 104       0 cciss/c0d0 1 0 3 0 1 0 5 0 0 0 0 0 0 0 0 0 0\n"
          "   8       0 sda 1 0 1\n");
    // A device entry in /sys/block marks a whole disk here. The partition, dm-0 and loop0 get a
    // folder without one and are left out.
    makeFolder(root() + "/sys/block/nvme0n1/device");
    makeFolder(root() + "/sys/block/nvme0n1p1");
    makeFolder(root() + "/sys/block/dm-0");
    makeFolder(root() + "/sys/block/loop0");
    // A slash in a device name appears as "!" in sysfs, so cciss/c0d0 must be translated before
    // its folder can be found.
    makeFolder(root() + "/sys/block/cciss!c0d0/device");
    makeFolder(root() + "/sys/block/sda/device");

    const DiskByteCounters counters = diskByteCounters(root());
    // Sectors in diskstats are 512 bytes, whatever the disk uses: 2003 of them read make 1025536
    // bytes.
    EXPECT_EQ(counters.read, (2000u + 3u) * 512u);
    EXPECT_EQ(counters.written, (4000u + 5u) * 512u);
}

TEST_F(MachineTree, GpuLoadOfTheFirstCardThatReportsOne) {
    // card0 is a card but reports no load, and card0-DP-1 is a connector, so its 99 must be
    // ignored. Numbers are compared as numbers: card2 comes before card10, although plain text
    // order would put card10 first and give 5.
    makeFolder(root() + "/sys/class/drm/card0/device");
    write("/sys/class/drm/card0-DP-1/device/gpu_busy_percent", "99\n");
    write("/sys/class/drm/card2/device/gpu_busy_percent", "80\n");
    write("/sys/class/drm/card10/device/gpu_busy_percent", "5\n");
    EXPECT_EQ(gpuBusyPercent(root()), 80.0);
}

TEST_F(MachineTree, BatteryIsTheMachinesOwn) {
    write("/sys/class/power_supply/AC/type", "Mains\n");
    write("/sys/class/power_supply/AC/online", "1\n");
    // A mains adapter alone is a power supply but not a battery, so there is nothing to report.
    EXPECT_EQ(batteryProperties(root()), std::nullopt);

    // An empty bay and a mouse's battery come first by name and are passed
    // over.
    write("/sys/class/power_supply/BAT0/type", "Battery\n");
    write("/sys/class/power_supply/BAT0/present", "0\n");
    write("/sys/class/power_supply/BAT0/capacity", "1\n");
    write("/sys/class/power_supply/BAT1/type", "Battery\n");
    write("/sys/class/power_supply/BAT1/present", "1\n");
    write("/sys/class/power_supply/BAT1/status", "Not charging\n");
    write("/sys/class/power_supply/BAT1/energy_now", "40000000\n");
    write("/sys/class/power_supply/BAT1/energy_full", "50000000\n");
    write("/sys/class/power_supply/BAT1/energy_full_design", "60000000\n");
    write("/sys/class/power_supply/BAT1/temp", "287\n");
    write("/sys/class/power_supply/AAA_mouse/type", "Battery\n");
    // The scope "Device" tells a battery that powers a peripheral from one that powers the
    // machine.
    write("/sys/class/power_supply/AAA_mouse/scope", "Device\n");
    write("/sys/class/power_supply/AAA_mouse/capacity", "5\n");

    const auto properties = batteryProperties(root());
    ASSERT_TRUE(properties);
    // The capacity of BAT1 proves the choice, since the two batteries passed over offer only
    // percentages, 1 and 5.
    EXPECT_EQ(properties->value(QStringLiteral("CurrentCapacity")).toLongLong(), 40000000);
    EXPECT_EQ(properties->value(QStringLiteral("DesignCapacity")).toLongLong(), 60000000);
    EXPECT_DOUBLE_EQ(properties->value(QStringLiteral("Temperature")).toDouble(), 28.7);
    EXPECT_EQ(properties->value(QStringLiteral("ExternalConnected")), QVariant(true));
    EXPECT_EQ(properties->value(QStringLiteral("IsCharging")), QVariant(false));

    // The battery still says "Not charging", which by itself would mean external power, so the
    // changed answer can come only from the adapter.
    write("/sys/class/power_supply/AC/online", "0\n");
    EXPECT_EQ(batteryProperties(root())->value(QStringLiteral("ExternalConnected")), QVariant(false));
}

// These values belong to the machine that runs the test, so no exact number can be expected. A
// full disk may have 0 bytes available, but the total must be above 0.
TEST(PosixReadings, VolumeAndLoadOfThisMachine) {
    QTemporaryDir dir;
    const auto volume = volumeCapacity(dir.path());
    ASSERT_TRUE(volume);
    EXPECT_GT(volume->total, 0);
    EXPECT_GE(volume->available, 0);
    EXPECT_LE(volume->available, volume->total);
    EXPECT_EQ(volumeCapacity(dir.path() + QStringLiteral("/missing")), std::nullopt);
    EXPECT_EQ(loadAverages().size(), 3u);
    EXPECT_GT(physicalMemory(), 0);
}

}  // namespace
