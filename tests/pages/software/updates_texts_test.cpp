/*
 * Checks the functions that turn a package update into text and button states, each against a
 * table of cases. They take plain values and return plain values, so no window, workspace or brew
 * script is needed.
 */
#include "pages/software/package_upgrade.h"

#include <gtest/gtest.h>

namespace {

PackageUpdate package(const char* name, QStringList installed, const char* current, bool pinned = false) {
    return PackageUpdate{QString::fromUtf8(name), std::move(installed), QString::fromUtf8(current), pinned};
}

}  // namespace

TEST(UpdateTexts, VersionLineJoinsInstalledVersionsBeforeTheCurrentOne) {
    // Installed versions are joined in the order given. With none installed the join is empty and
    // the arrow keeps its leading space, and equal versions are still printed on both sides.
    struct Case {
        PackageUpdate update;
        const char* expected;
    } cases[] = {
        {package("wget", {QStringLiteral("1.21.3"), QStringLiteral("1.21.4")}, "1.24.5"), "1.21.3, 1.21.4 → 1.24.5"},
        {package("jq", {QStringLiteral("1.6")}, "1.7.1"), "1.6 → 1.7.1"},
        {package("firefox", {QStringLiteral("latest")}, "latest"), "latest → latest"},
        {package("odd", {}, "2.0"), " → 2.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(updateVersionLine(c.update), QString::fromUtf8(c.expected)) << c.update.name.toStdString();
}

TEST(UpdateTexts, OnlyUnpinnedValidNamesMayBeReviewedAndNeverWhileBusy) {
    // Two questions with different grounds: the pin alone decides whether a button is offered, and
    // the name decides whether it can be pressed. An invalid name therefore keeps a disabled
    // button, as in the row for `my package`.
    struct Case {
        const char* name;
        bool pinned;
        bool offered;
        bool pressable;
    } cases[] = {
        {"wget", false, true, true},
        {"python@3.12", false, true, true},
        {"homebrew/cask/firefox", false, true, true},
        {"node", true, false, false},
        {"my package", false, true, false},  // a space
        {"-rf", false, true, false},         // read as an option
        {"--cask", false, true, false},
        {"../wget", false, true, false},  // a path
        {"wget.rb", false, true, false},  // a formula file
        {"", false, true, false},
    };
    for (const Case& c : cases) {
        const PackageUpdate update = package(c.name, {QStringLiteral("1")}, "2", c.pinned);
        EXPECT_EQ(offersUpdate(update), c.offered) << c.name;
        EXPECT_EQ(canReviewUpdate(update, false), c.pressable) << c.name;
        // Being busy overrides even a valid name. offersUpdate takes no such flag, so a running
        // job disables buttons without removing them.
        EXPECT_FALSE(canReviewUpdate(update, true)) << c.name;
    }
}

TEST(UpdateTexts, StatusQuotesTheOutputTailOnSuccessAndFailure) {
    const QString family = QStringLiteral("👨‍👩‍👧");  // one cluster of five code points
    const QString tail = family + QString(1299, u'y');
    // The family and 1299 times y make 1300 clusters, so the quoted tail starts exactly where the
    // 4000 x end.
    const QString longOutput = QString(4000, u'x') + tail;
    struct Case {
        SystemCommand::Output output;
        QString expected;
    } cases[] = {
        {{longOutput, 0, false}, tail},
        {{longOutput, 1, false}, tail},
        {{QStringLiteral("Error: download failed"), 1, false}, QStringLiteral("Error: download failed")},
        {{QStringLiteral("==> Upgrading wget"), 0, false}, QStringLiteral("==> Upgrading wget")},
        {{QString(), 0, false}, QStringLiteral("Homebrew updated wget.")},
        {{QString(), 1, false}, QStringLiteral("Homebrew could not update wget.")},
    };
    // The exit status matters only when the output is empty; otherwise success and failure quote
    // the same text.
    for (const Case& c : cases)
        EXPECT_EQ(upgradeStatus(c.output, QStringLiteral("wget")), c.expected) << c.output.text.left(40).toStdString();
}
