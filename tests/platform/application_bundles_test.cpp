/*
 * Checks how application bundles are found from the paths of executables: the .app folder around
 * one path, the bundles of running processes, and the path this program gives for itself. The
 * running case reads a made-up tree of links laid out like Linux's /proc and passed in by path, so
 * the machine's real processes play no part.
 */
#include "platform/application_bundles.h"

#include "tests/support/fixture_tree.h"
#include "tests/support/temp_home.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

TEST(ApplicationBundles, TheNearestEnclosingAppFolderHoldsAnExecutable) {
    struct Case {
        const char* executable;
        const char* bundle;  // null for none
    };
    // In the second row two .app folders enclose the program, and the inner one wins. A relative
    // path gives nothing, even with an .app folder in it.
    const Case cases[] = {
        {"/Applications/Foo.app/Contents/MacOS/Foo", "/Applications/Foo.app"},
        {"/Applications/Foo.app/Contents/Frameworks/Helper.app/Contents/MacOS/Helper",
         "/Applications/Foo.app/Contents/Frameworks/Helper.app"},
        {"/home/u/Applications/Bar.app/bar", "/home/u/Applications/Bar.app"},
        {"/usr/bin/sleep", nullptr},
        {"/opt/tool.app", nullptr},  // an executable named like a bundle is not inside one
        {"Foo.app/Contents/MacOS/Foo", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const auto bundle = platform::enclosingAppBundle(QString::fromUtf8(c.executable));
        if (c.bundle)
            EXPECT_EQ(bundle, QString::fromUtf8(c.bundle)) << c.executable;
        else
            EXPECT_FALSE(bundle) << c.executable;
    }
}

TEST(ApplicationBundles, RunningBundlesComeFromThisUsersProcessesOncePerBundle) {
    testsupport::TempHome fixture;
    const QString proc = fixture.root() + QStringLiteral("/proc");
    const QString apps = fixture.root() + QStringLiteral("/Applications");
    testsupport::makeSymlink(apps + QStringLiteral("/A.app/Contents/MacOS/A"), proc + QStringLiteral("/120/exe"));
    testsupport::makeSymlink(apps + QStringLiteral("/A.app/Contents/MacOS/A"), proc + QStringLiteral("/121/exe"));
    // Linux adds this suffix to the link when the program's file has been removed; the bundle must
    // still be found.
    testsupport::makeSymlink(apps + QStringLiteral("/B.app/Contents/MacOS/B (deleted)"),
                             proc + QStringLiteral("/130/exe"));
    testsupport::makeSymlink(QStringLiteral("/usr/bin/sleep"), proc + QStringLiteral("/140/exe"));
    // The name self is no process number, so C must not be listed.
    testsupport::makeSymlink(apps + QStringLiteral("/C.app/Contents/MacOS/C"), proc + QStringLiteral("/self/exe"));
    testsupport::makeFolder(proc + QStringLiteral("/150"));  // no exe: a kernel thread
    // Giving a folder to another user takes root, so D is tried only then; it must not be listed.
    if (::getuid() == 0) {
        testsupport::makeSymlink(apps + QStringLiteral("/D.app/Contents/MacOS/D"), proc + QStringLiteral("/160/exe"));
        ASSERT_EQ(::chown(QFile::encodeName(proc + QStringLiteral("/160")).constData(), 65534, 65534), 0);
    }

    const QStringList bundles = platform::runningApplicationBundles(proc);
    // The size is checked apart from the set, because the set would hide a bundle listed twice,
    // such as A from processes 120 and 121.
    EXPECT_EQ(bundles.size(), 2);
    EXPECT_EQ(QSet<QString>(bundles.begin(), bundles.end()),
              (QSet<QString>{apps + QStringLiteral("/A.app"), apps + QStringLiteral("/B.app")}));
    EXPECT_TRUE(platform::runningApplicationBundles(fixture.root() + QStringLiteral("/missing")).isEmpty());
}

TEST(ApplicationBundles, AProgramOutsideABundleIsItsOwnFolder) {
    EXPECT_EQ(platform::ownBundlePath(), QCoreApplication::applicationDirPath());
}

}  // namespace
