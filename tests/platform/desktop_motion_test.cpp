/*
 * Checks whether the desktop asks for reduced motion, first through the two parsers on sample
 * text, then through readDesktopReduceMotion as a whole. For the latter the fixture replaces the
 * process runner, so no real gsettings or dconf is started, and kdeglobals is written below a
 * temporary home. The results have three states: reduce, do not reduce, and no answer, which lets
 * the next source be asked.
 */
#include "platform/desktop_motion.h"
#include "platform/process.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(DesktopMotion, ReadsGnomeEnableAnimations) {
    struct Case {
        const char* output;
        std::optional<bool> reduce;
    };
    // The sense is turned round: animations that are off mean reduce is true. Only the bare words
    // count, so the quoted 'false' gives no answer.
    const Case cases[] = {
        {"false\n", true},
        {"true\n", false},
        {"", std::nullopt},  // dconf prints nothing for a key never set
        {"No such key \"enable-animations\"\n", std::nullopt},
        {"'false'", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::parseGnomeEnableAnimations(c.output), c.reduce) << c.output;
}

TEST(DesktopMotion, ReadsKdeAnimationSpeed) {
    struct Case {
        const char* contents;
        std::optional<bool> reduce;
    };
    // A factor of 0 means no animation and gives true, while 0.5 is only faster and gives false. A
    // marker after the key, such as [$i], does not hide it.
    const Case cases[] = {
        {"[KDE]\nAnimationDurationFactor=0\n", true},
        {"[KDE]\nAnimationDurationFactor=0.0\nSingleClick=false\n", true},
        {"[KDE]\nAnimationDurationFactor=0.5\n", false},
        {"[KDE]\nAnimationDurationFactor[$i]=0\n", true},
        // The last entry counts.
        {"[KDE]\nAnimationDurationFactor=0\n[KDE]\nAnimationDurationFactor=1\n", false},
        // The same key in another group, or a value that is no speed, says nothing.
        {"[General]\nAnimationDurationFactor=0\n", std::nullopt},
        {"[KDE]\nAnimationDurationFactor=fast\n", std::nullopt},
        {"[KDE]\nAnimationDurationFactor=-1\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::parseKdeAnimationFactor(c.contents), c.reduce) << c.contents;
}

class ReadDesktopMotion : public ::testing::Test {
protected:
    // With both variables unset, the settings of the machine that runs the tests change neither
    // the folder that is searched nor the order of the sources.
    void SetUp() override {
        environment_.unset("XDG_CONFIG_HOME");
        environment_.unset("XDG_CURRENT_DESKTOP");
    }
    // The runner captures this fixture, so it has to be cleared before the fixture is destroyed.
    void TearDown() override { platform::testing::clearProcessRunner(); }

    // Each tool answers with the given output; a null one fails to start.
    void answer(const QByteArray& gsettings, const QByteArray& dconf) {
        platform::testing::setProcessRunner([this, gsettings, dconf](const platform::ProcessRequest& request) {
            asked.append(request.program + u' ' + request.arguments.join(u' '));
            const QByteArray& output = request.program == QLatin1String("/usr/bin/gsettings") ? gsettings : dconf;
            platform::ProcessResult result;
            // Null and empty differ here: QByteArray() is a tool that cannot start, while "" is
            // one that ran well and printed nothing.
            if (output.isNull()) {
                result.launchError = QStringLiteral("not found");
            } else {
                result.output = output;
                result.status = 0;
            }
            return result;
        });
    }

    testsupport::TempHome home_;
    // The command lines in the order they were asked for. A new call of answer() does not empty
    // it.
    QStringList asked;

private:
    testsupport::ScopedEnvironment environment_{"XDG_CONFIG_HOME", "XDG_CURRENT_DESKTOP"};
};

TEST_F(ReadDesktopMotion, AsksGnomeThenDconfThenKdeElseNothing) {
    answer("false\n", QByteArray());
    EXPECT_EQ(platform::readDesktopReduceMotion(), true);
    EXPECT_EQ(asked, QStringList{QStringLiteral("/usr/bin/gsettings get org.gnome.desktop.interface enable-animations")});

    asked.clear();
    answer(QByteArray(), "true\n");
    EXPECT_EQ(platform::readDesktopReduceMotion(), false);
    EXPECT_EQ(asked.last(), QStringLiteral("/usr/bin/dconf read /org/gnome/desktop/interface/enable-animations"));

    // Now dconf runs but has no value, and there is no kdeglobals yet, so the result is no answer
    // and not false.
    answer(QByteArray(), "");
    EXPECT_EQ(platform::readDesktopReduceMotion(), std::nullopt);

    testsupport::writeFile(home_.file(QStringLiteral(".config/kdeglobals")), "[KDE]\nAnimationDurationFactor=0\n");
    EXPECT_EQ(platform::readDesktopReduceMotion(), true);
}

TEST_F(ReadDesktopMotion, OnKdeTheKdeSettingComesFirst) {
    // The variable holds a list separated by colons, and KDE counts in second place too.
    qputenv("XDG_CURRENT_DESKTOP", "ubuntu:KDE");
    // GNOME alone would give false here, so the true below can only come from the KDE file.
    answer("true\n", QByteArray());
    testsupport::writeFile(home_.file(QStringLiteral(".config/kdeglobals")), "[KDE]\nAnimationDurationFactor=0\n");
    EXPECT_EQ(platform::readDesktopReduceMotion(), true);
    EXPECT_TRUE(asked.isEmpty());

    // Without a KDE answer GNOME's still counts.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.file(QStringLiteral("elsewhere"))));
    // No kdeglobals lies in the new folder, so the true from gsettings decides and reduce is
    // false.
    EXPECT_EQ(platform::readDesktopReduceMotion(), false);
}

}  // namespace
