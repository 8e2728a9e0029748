/*
 * Checks that the home path follows HOME at the moment of the call and comes back with symbolic
 * links resolved.
 */
#include "platform/home.h"

#include "tests/support/fixture_tree.h"
#include "tests/support/temp_home.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(HomePath, IsCanonicalAndReadAtEveryCall) {
    testsupport::TempHome fixture;
    const QString real = fixture.root() + QStringLiteral("/real-home");
    testsupport::makeFolder(real);
    testsupport::makeSymlink(real, fixture.root() + QStringLiteral("/linked-home"));

    qputenv("HOME", QFile::encodeName(fixture.root() + QStringLiteral("/linked-home")));
    EXPECT_EQ(platform::homePath(), real);
    // HOME changes within the same process, so a value cached by the first call would fail here.
    qputenv("HOME", QFile::encodeName(fixture.root() + QStringLiteral("/home")));
    EXPECT_EQ(platform::homePath(), fixture.path());
}

}  // namespace
