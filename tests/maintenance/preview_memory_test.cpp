/*
 * Checks the QuickLook, thumbnail, memory and disk image tasks by calling each behaviour directly
 * and comparing its outcome, the tool runs it made and the files it left. Input comes from three
 * places: files under the fixture home, a pressure file under the fake system root, and the
 * answers of `tools`. The disk image tests build hdiutil listings from small property list
 * helpers, first to test the parser alone and then to drive the whole eject task through a fake
 * hdiutil.
 */
#include "maintenance/task_behaviours.h"
#include "tests/maintenance/task_fixture.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/plist_writer.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using maintenancetest::printed;
using maintenancetest::TaskTest;
using platform::PlistValue;
using testsupport::plistDict;

// Both qlmanage runs happen even when the first fails. If both fail, the text of the second wins:
// "generators busy" with status 1 followed by "cache locked" with status 3 reports "cache locked".
// The first run's text shows only when the second succeeds.
TEST_F(TaskTest, QuickLookReportsTheCacheRunsOutputFirst) {
    struct Case {
        int firstStatus;
        const char* firstOutput;
        int secondStatus;
        const char* secondOutput;
        OptimizeOutcome outcome;
    };
    const Case cases[] = {
        {0, "", 0, "", OptimizeOutcome::applied(QStringLiteral("QuickLook generators and cache refreshed"))},
        {1, "generators busy", 0, "", OptimizeOutcome::failed(QStringLiteral("generators busy"))},
        {1, "generators busy", 3, "cache locked", OptimizeOutcome::failed(QStringLiteral("cache locked"))},
        {0, "", 3, "cache locked", OptimizeOutcome::failed(QStringLiteral("cache locked"))},
    };
    for (const Case& c : cases) {
        runs.clear();
        // The two runs differ only in their arguments, "-r" against "-r cache", so the argument
        // count tells which answer to give.
        tools = [&c](const platform::ProcessRequest& request) {
            return request.arguments.size() == 1 ? printed(c.firstOutput, c.firstStatus)
                                                 : printed(c.secondOutput, c.secondStatus);
        };
        EXPECT_EQ(OptimizeTasks::refreshQuickLook(), c.outcome);
        EXPECT_EQ(commandLines(),
                  QStringList({QStringLiteral("/usr/bin/qlmanage -r"), QStringLiteral("/usr/bin/qlmanage -r cache")}));
        EXPECT_EQ(runs[0].timeout, 15.0);
    }
}

// The second call finds nothing because the first moved the folder away whole, with its index file
// still inside it in the Trash.
TEST_F(TaskTest, ThumbnailCachesGoToTheTrashOnce) {
    const QString store = path(QStringLiteral("Library/Caches/com.apple.iconservices.store"));
    testsupport::writeFile(store + QStringLiteral("/index"), "icons");
    EXPECT_EQ(OptimizeTasks::resetThumbnails(),
              OptimizeOutcome::applied(QStringLiteral("Thumbnail and icon caches will be rebuilt")));
    EXPECT_FALSE(QFileInfo::exists(store));
    EXPECT_TRUE(QFileInfo::exists(trashed(QStringLiteral("com.apple.iconservices.store/index"))));
    EXPECT_EQ(OptimizeTasks::resetThumbnails(),
              OptimizeOutcome::unchanged(QStringLiteral("No thumbnail cache to rebuild")));
}

// A refused move is not reported as a failure: the cache stays in place and the outcome is the
// same as if there had been none.
TEST_F(TaskTest, ThumbnailCachesTheTrashRefusesCountAsNothingToRebuild) {
    const QString cache = path(QStringLiteral("Library/Caches/com.apple.QuickLook.thumbnailcache"));
    testsupport::writeFile(cache, "thumbs");
    blockTrash();
    EXPECT_EQ(OptimizeTasks::resetThumbnails(),
              OptimizeOutcome::unchanged(QStringLiteral("No thumbnail cache to rebuild")));
    EXPECT_TRUE(QFileInfo::exists(cache));
}

TEST_F(TaskTest, MemoryIsPurgedOnlyUnderPressure) {
    struct Case {
        const char* pressure;  // null: the kernel reports none
        bool purged;
    };
    // The cases share one system root and a written pressure file stays there, so the null case
    // has to come first. The "some" avg10 figure is enough to decide: 1.00 skips, while 12.00
    // purges although "full" is still 0.00.
    const Case cases[] = {
        {nullptr, false},
        {"some avg10=1.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n", false},
        {"some avg10=12.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n", true},
        {"some avg10=40.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=25.00 avg60=0.00 avg300=0.00 total=0\n", true},
    };
    for (const Case& c : cases) {
        if (c.pressure) testsupport::writeFile(system(QStringLiteral("/proc/pressure/memory")), c.pressure);
        const OptimizeResult result = OptimizeTasks::purgeMemory();
        if (c.purged) {
            EXPECT_EQ(result.outcome, OptimizeOutcome::applied(QStringLiteral("Inactive memory purged")));
            EXPECT_EQ(result.adminCommand, QStringLiteral("/usr/sbin/purge"));
        } else {
            EXPECT_EQ(result.outcome, OptimizeOutcome::skipped(QStringLiteral("Memory is not under pressure")));
            EXPECT_EQ(result.adminCommand, std::nullopt);
        }
    }
    // The task only hands back the purge command for the admin batch; it starts no program itself,
    // whether it purges or skips.
    EXPECT_TRUE(runs.isEmpty());
}

PlistValue image(std::vector<PlistValue> entities) {
    return plistDict({{QStringLiteral("system-entities"), PlistValue{entities}}});
}

// Without a mount point the key is left out altogether, not written with an empty value, which is
// how these tests describe an unmounted entity.
PlistValue entity(const char* device, const char* mountPoint = nullptr) {
    PlistValue value = plistDict({{QStringLiteral("dev-entry"), PlistValue{QString::fromLatin1(device)}}});
    if (mountPoint)
        std::get<platform::PlistDictionary>(value.data)
            .push_back({QStringLiteral("mount-point"), PlistValue{QString::fromLatin1(mountPoint)}});
    return value;
}

QByteArray listing(std::vector<PlistValue> images) {
    return testsupport::encodeXmlPlist(plistDict({{QStringLiteral("images"), PlistValue{std::move(images)}}}));
}

// Mount point and device are picked independently. In the first image the mount point comes from
// /dev/disk4s1, yet the device is /dev/disk4, the first entity's. Images without entities keep
// their place in the result with both values empty, so the size is still 3.
TEST(AttachedImages, TheMountPointIsTheFirstFoundAndTheDeviceTheFirstEntitys) {
    const auto images = OptimizeTasks::parseAttachedImages(listing({
        image({entity("/dev/disk4"), entity("/dev/disk4s1", "/Volumes/Tool")}),
        image({}),
        plistDict({}),
    }));
    ASSERT_TRUE(images);
    ASSERT_EQ(images->size(), 3);
    EXPECT_EQ((*images)[0].mountPoint, QStringLiteral("/Volumes/Tool"));
    EXPECT_EQ((*images)[0].device, QStringLiteral("/dev/disk4"));
    EXPECT_EQ((*images)[1].mountPoint, std::nullopt);
    EXPECT_EQ((*images)[2].device, std::nullopt);

    // The listing is refused as a whole when it is not a property list, when its top level is an
    // array, or when a single member of images is not a dictionary, even beside a good one.
    EXPECT_FALSE(OptimizeTasks::parseAttachedImages("not a property list"));
    EXPECT_FALSE(OptimizeTasks::parseAttachedImages(testsupport::encodeXmlPlist(PlistValue{platform::PlistArray{}})));
    EXPECT_FALSE(OptimizeTasks::parseAttachedImages(listing({image({}), PlistValue{QStringLiteral("stray")}})));
    // Entities of another shape count as none.
    const auto odd = OptimizeTasks::parseAttachedImages(listing({plistDict(
        {{QStringLiteral("system-entities"),
          PlistValue{platform::PlistArray{entity("/dev/disk5", "/Volumes/X"), PlistValue{std::int64_t{3}}}}}})}));
    // The number 3 beside a proper entity discards both, so /Volumes/X is not reported, but the
    // image itself is still listed.
    ASSERT_TRUE(odd);
    EXPECT_EQ((*odd)[0].mountPoint, std::nullopt);
}

// Adds a fake hdiutil to the task fixture, plus a filter that reads the detach attempts back from
// the recorded runs.
class EjectTest : public TaskTest {
protected:
    // hdiutil answering with `images` and detaching every device but `busy`.
    void attach(std::vector<PlistValue> images, QStringList busy = {}) {
        // The listing is encoded once and held by the answer, so detaching a device does not
        // remove its image from a later "info" run.
        tools = [list = listing(std::move(images)), busy](const platform::ProcessRequest& request) {
            if (request.arguments.value(0) == QStringLiteral("info")) return printed(list);
            return busy.contains(request.arguments.value(1)) ? printed("hdiutil: couldn't unmount - Resource busy", 16)
                                                             : printed("\"disk\" ejected.");
        };
    }
    // Counts attempts, not successes: a run is recorded before it is answered, so a busy device
    // appears here too.
    QStringList detached() const {
        QStringList devices;
        for (const auto& run : runsOf(QStringLiteral("/usr/bin/hdiutil")))
            if (run.arguments.value(0) == QStringLiteral("detach")) devices.append(run.arguments.value(1));
        return devices;
    }
};

// The third image has no mount point and is left alone. The second is detached as /dev/disk5, its
// first entity, although /dev/disk5s1 holds the volume. The message uses the last part of each
// mount point, so /Volumes/A becomes "A".
TEST_F(EjectTest, EjectsEveryMountedImageAndNamesTheVolumes) {
    attach({image({entity("/dev/disk4", "/Volumes/A")}),
            image({entity("/dev/disk5"), entity("/dev/disk5s1", "/Volumes/B")}), image({entity("/dev/disk6")})});
    EXPECT_EQ(OptimizeTasks::ejectIdleImages(), OptimizeOutcome::applied(QStringLiteral("Ejected A, B")));
    EXPECT_EQ(detached(), QStringList({QStringLiteral("/dev/disk4"), QStringLiteral("/dev/disk5")}));
    EXPECT_EQ(runs[0].arguments, QStringList({QStringLiteral("info"), QStringLiteral("-plist")}));
    // Listing gets 5 seconds and each detach 15, so runs[0] must be the "info" call and runs[1]
    // the first detach.
    EXPECT_EQ(runs[0].timeout, 5.0);
    EXPECT_EQ(runs[1].timeout, 15.0);
}

// The whitelisted volume is passed over before any detach, so only /dev/disk5 is tried. As that
// one is busy and nothing was ejected, the outcome is skipped, not failed.
TEST_F(EjectTest, AProtectedImageIsNeverDetachedAndABusyOneSkipsTheTask) {
    testsupport::writeFile(path(QStringLiteral(".config/tirn/whitelist")), "/Volumes/Keep\n");
    attach({image({entity("/dev/disk4", "/Volumes/Keep")}), image({entity("/dev/disk5", "/Volumes/Busy")})},
           {QStringLiteral("/dev/disk5")});
    EXPECT_EQ(OptimizeTasks::ejectIdleImages(),
              OptimizeOutcome::skipped(QStringLiteral("Mounted disk images are in use")));
    EXPECT_EQ(detached(), QStringList{QStringLiteral("/dev/disk5")});
}

// One ejected image is enough for an applied outcome; the refusal of /dev/disk4 ahead of it does
// not stop the loop.
TEST_F(EjectTest, ABusyImageGoesUnmentionedWhenAnotherWasEjected) {
    attach({image({entity("/dev/disk4", "/Volumes/Busy")}), image({entity("/dev/disk5", "/Volumes/Free")})},
           {QStringLiteral("/dev/disk4")});
    EXPECT_EQ(OptimizeTasks::ejectIdleImages(), OptimizeOutcome::applied(QStringLiteral("Ejected Free")));
}

TEST_F(EjectTest, NothingMountedOrNoListingAtAll) {
    attach({});
    EXPECT_EQ(OptimizeTasks::ejectIdleImages(), OptimizeOutcome::unchanged(QStringLiteral("No mounted disk images")));
    // An attached image without a mount point counts the same as no image.
    attach({image({entity("/dev/disk4")})});
    EXPECT_EQ(OptimizeTasks::ejectIdleImages(), OptimizeOutcome::unchanged(QStringLiteral("No mounted disk images")));
    EXPECT_TRUE(detached().isEmpty());

    const OptimizeOutcome unlisted = OptimizeOutcome::failed(QStringLiteral("Could not list disk images"));
    // A nonzero status fails the listing here; below, status 0 with text that is not a property
    // list gives the same message.
    tools = [](const platform::ProcessRequest&) { return printed("<plist><dict/></plist>", 1); };
    EXPECT_EQ(OptimizeTasks::ejectIdleImages(), unlisted);
    tools = [](const platform::ProcessRequest&) { return printed("hdiutil: info failed"); };
    EXPECT_EQ(OptimizeTasks::ejectIdleImages(), unlisted);
}

}  // namespace
