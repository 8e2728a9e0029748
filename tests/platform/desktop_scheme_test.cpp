/*
 * Checks how the desktop's light or dark scheme is found, first by parsing sample output and
 * kdeglobals text, then by readDesktopScheme over all its sources. The fixture plays the command
 * line tools through a replaced process runner and keeps kdeglobals in a temporary home. A source
 * without an answer gives nullopt, and the search goes on to the next; the desktop named in the
 * environment decides which source is first.
 */
#include "platform/desktop_scheme.h"
#include "platform/process.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using platform::DesktopScheme;

TEST(DesktopScheme, ReadsGnomeColorScheme) {
    struct Case {
        const char* output;
        std::optional<DesktopScheme> scheme;
    };
    // The single quotes are part of the output, so the bare prefer-dark gives no answer. A value
    // of 'default' counts as light.
    const Case cases[] = {
        {"'prefer-dark'\n", DesktopScheme::dark},
        {"'prefer-light'\n", DesktopScheme::light},
        {"'default'", DesktopScheme::light},
        {"", std::nullopt},  // dconf prints nothing for a key never set
        {"No such key \"color-scheme\"\n", std::nullopt},
        {"prefer-dark", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::parseGnomeColorScheme(c.output), c.scheme) << c.output;
}

TEST(DesktopScheme, ReadsKdeGlobals) {
    struct Case {
        const char* contents;
        std::optional<DesktopScheme> scheme;
    };
    // Without a window background the scheme's name is searched, so BreezeDark gives dark. With
    // one, the colour decides: 32,35,38 is dark though MyTheme says nothing, and 239,240,241 is
    // light though the name starts with Dark, whichever group comes first.
    const Case cases[] = {
        {"[General]\nColorScheme=BreezeDark\n", DesktopScheme::dark},
        {"[General]\nColorScheme=BreezeLight\n", DesktopScheme::light},
        {"[General]\nColorScheme[$e]=Breeze Dark\n", DesktopScheme::dark},
        // The window background decides over the scheme's name.
        {"[General]\nColorScheme=MyTheme\n\n[Colors:Window]\nBackgroundNormal=32,35,38\n", DesktopScheme::dark},
        {"[Colors:Window]\nBackgroundNormal=239,240,241\n[General]\nColorScheme=DarkButLight\n", DesktopScheme::light},
        // The same key in another group says nothing.
        {"[Colors:View]\nBackgroundNormal=20,20,20\n", std::nullopt},
        {"[Colors:Window]\nBackgroundNormal=nonsense\n", std::nullopt},
        {"[KDE]\nSingleClick=false\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::parseKdeGlobals(c.contents), c.scheme) << c.contents;
}

class ReadDesktopScheme : public ::testing::Test {
protected:
    // Starts from no named desktop and the default config folder; a test that needs something else
    // sets it afterwards.
    void SetUp() override {
        environment_.unset("XDG_CONFIG_HOME");
        environment_.unset("XDG_CURRENT_DESKTOP");
    }
    // Without this the runner would outlive the fixture whose list it appends to.
    void TearDown() override { platform::testing::clearProcessRunner(); }

    // gsettings answers `gsettings`; dconf and anything else fail to start.
    void answerGsettings(const QByteArray& gsettings) {
        platform::testing::setProcessRunner([this, gsettings](const platform::ProcessRequest& request) {
            asked.append(request.program);
            platform::ProcessResult result;
            // A null answer makes gsettings fail to start as well, which leaves only kdeglobals.
            if (request.program == QLatin1String("/usr/bin/gsettings") && !gsettings.isNull()) {
                result.output = gsettings;
                result.status = 0;
            } else {
                result.launchError = QStringLiteral("not found");
            }
            return result;
        });
    }

    testsupport::TempHome home_;
    QStringList asked;

private:
    // Names the same two variables that SetUp unsets and the tests change with qputenv.
    testsupport::ScopedEnvironment environment_{"XDG_CONFIG_HOME", "XDG_CURRENT_DESKTOP"};
};

TEST_F(ReadDesktopScheme, AsksGnomeFirstThenKdeElseNothing) {
    answerGsettings("'prefer-dark'\n");
    EXPECT_EQ(platform::readDesktopScheme(), DesktopScheme::dark);

    // No gsettings: dconf is tried, then kdeglobals.
    answerGsettings(QByteArray());
    // The first read left its own entries, and the comparison below is with the whole list.
    asked.clear();
    EXPECT_EQ(platform::readDesktopScheme(), std::nullopt);
    // Checks the order as well as the tools: dconf is tried after gsettings, and each is asked
    // once.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("/usr/bin/gsettings"), QStringLiteral("/usr/bin/dconf")}));

    testsupport::writeFile(home_.file(QStringLiteral(".config/kdeglobals")), "[General]\nColorScheme=BreezeDark\n");
    EXPECT_EQ(platform::readDesktopScheme(), DesktopScheme::dark);
}

TEST_F(ReadDesktopScheme, OnKdeTheKdeSettingComesFirst) {
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    // GNOME would say light, so a dark result shows that kdeglobals was used.
    answerGsettings("'default'\n");
    testsupport::writeFile(home_.file(QStringLiteral(".config/kdeglobals")), "[General]\nColorScheme=BreezeDark\n");
    EXPECT_EQ(platform::readDesktopScheme(), DesktopScheme::dark);
    // Once KDE has answered, no tool is started at all.
    EXPECT_TRUE(asked.isEmpty());

    // XDG_CONFIG_HOME moves the file.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.file(QStringLiteral("elsewhere"))));
    // The new folder has no kdeglobals, so the search falls back to gsettings, whose 'default' is
    // light.
    EXPECT_EQ(platform::readDesktopScheme(), DesktopScheme::light);
    // The sources name the file at its new place although it has not been made there.
    EXPECT_TRUE(platform::desktopSchemeSources().contains(home_.file(QStringLiteral("elsewhere/kdeglobals"))));
}

}  // namespace
