/*
 * Pins down the rules behind an analysis page: which entries can be chosen together, the order and
 * wording used for moving them to Trash, bar scaling, row states and small texts. The tests build
 * DiskEntry values through one helper and pass them straight to the AnalyzeRules functions,
 * comparing exact results without touching a disk. A selection is a hash from URL to entry, so it
 * has no dependable order; the tests sort its keys or check a function that imposes an order.
 */
#include "pages/analyze/analyze_rules.h"

#include <gtest/gtest.h>

namespace {

using namespace AnalyzeRules;

// The name is whatever follows the last slash, so "/u/e1" gives "e1"; without a slash, lastIndexOf
// returns -1 and the whole string becomes the name. The identity stays at its default, which
// RowStates relies on for its unavailable conversation row.
DiskEntry entry(const QString& url, std::int64_t bytes = 0, const QString& group = QString()) {
    DiskEntry e;
    e.url = url;
    e.name = url.mid(url.lastIndexOf(u'/') + 1);
    e.bytes = bytes;
    e.group = group;
    return e;
}

// Sorting makes the result comparable with a literal list, so each expected list must be written
// in sorted order too.
QStringList keys(const QHash<QString, DiskEntry>& selection) {
    QStringList list = selection.keys();
    list.sort();
    return list;
}

TEST(AnalyzeRules, ToggleKeepsNoChosenEntryInsideAnother) {
    struct Case {
        const char* what;
        QStringList chosen;  // toggled in this order
        QStringList left;
    };
    // The prefix row guards against a bare startsWith test: "/u/Documents/ab" begins with
    // "/u/Documents/a", but the next character is "b" and not a slash, so both stay.
    const QList<Case> cases{
        {"a folder drops what was chosen inside it", {"/u/Documents/a", "/u/Documents"}, {"/u/Documents"}},
        {"an item drops the folder that holds it", {"/u/Documents", "/u/Documents/a/x"}, {"/u/Documents/a/x"}},
        {"a shared prefix is not a folder", {"/u/Documents/a", "/u/Documents/ab"}, {"/u/Documents/a", "/u/Documents/ab"}},
        {"a second press deselects and touches nothing else", {"/u/a", "/u/b", "/u/a"}, {"/u/b"}},
        {"siblings stay", {"/u/a/x", "/u/a/y", "/u/b"}, {"/u/a/x", "/u/a/y", "/u/b"}},
    };
    for (const Case& c : cases) {
        QHash<QString, DiskEntry> selection;
        // Each press works on the result of the one before, so the order of chosen matters. For a,
        // b, a the selection grows to {a}, then {a, b}, and the third press leaves {b}.
        for (const QString& url : c.chosen) selection = toggled(selection, entry(url));
        EXPECT_EQ(keys(selection), c.left) << c.what;
    }
}

TEST(AnalyzeRules, TrashOrderIsCodePointOrderOfThePaths) {
    // U+1F600 lies above U+FF21 as a code point, below it as UTF-16 units.
    const QString emoji = QStringLiteral("/u/") + QString::fromUcs4(U"\U0001F600");
    const QString fullwidth = QStringLiteral("/u/\uFF21");
    QHash<QString, DiskEntry> selection;
    for (const QString& url : {emoji, fullwidth, QStringLiteral("/u/b"), QStringLiteral("/u/B"), QStringLiteral("/u/a/z")})
        selection.insert(url, entry(url));
    QStringList order;
    for (const DiskEntry& e : trashOrder(selection)) order << e.url;
    EXPECT_EQ(order, (QStringList{QStringLiteral("/u/B"), QStringLiteral("/u/a/z"), QStringLiteral("/u/b"), fullwidth, emoji}));
    // Proves that the sample paths tell the two orders apart. The emoji starts with the surrogate
    // 0xD83D, which is below 0xFF21, so a plain QString comparison would put it first and the
    // expectation above would fail.
    EXPECT_LT(QString::compare(emoji, fullwidth), 0) << "the order QString::compare would give";

    // A precomposed é and an e followed by a combining accent count as the same path, so the
    // comparison can't work on raw code points alone.
    EXPECT_EQ(comparePaths(QStringLiteral("/u/caf\u00E9"), QStringLiteral("/u/cafe\u0301")), 0);
    // A folder sorts before what it contains.
    EXPECT_LT(comparePaths(QStringLiteral("/u/a"), QStringLiteral("/u/a/b")), 0);
    EXPECT_GT(comparePaths(QStringLiteral("/u/b"), QStringLiteral("/u/a/b")), 0);
}

TEST(AnalyzeRules, SelectionBarCountsAndSums) {
    QHash<QString, DiskEntry> selection{{QStringLiteral("/a"), entry(QStringLiteral("/a"), 1000)},
                                        {QStringLiteral("/b"), entry(QStringLiteral("/b"), 2000)}};
    EXPECT_EQ(selectionSummary(selection), QStringLiteral("2 selected · 3 KB"));
}

TEST(AnalyzeRules, TrashPromptNamesFiveAndCountsTheRest) {
    struct Case {
        int n;
        QString title;
        QString message;
    };
    const QString tail = QStringLiteral(". You can restore these items from Trash.");
    // Five and six entries sit on either side of the naming limit: with six, five are named and 6
    // - 5 = 1 is counted. One entry also checks the singular "item" in the title.
    const QList<Case> cases{
        {1, QStringLiteral("Move 1 selected item to Trash?"), QStringLiteral("e1") + tail},
        {5, QStringLiteral("Move 5 selected items to Trash?"), QStringLiteral("e1, e2, e3, e4, e5") + tail},
        {6, QStringLiteral("Move 6 selected items to Trash?"), QStringLiteral("e1, e2, e3, e4, e5 and 1 more") + tail},
        {7, QStringLiteral("Move 7 selected items to Trash?"), QStringLiteral("e1, e2, e3, e4, e5 and 2 more") + tail},
    };
    for (const Case& c : cases) {
        QList<DiskEntry> entries;
        for (int i = 1; i <= c.n; ++i) entries.append(entry(QStringLiteral("/u/e%1").arg(i)));
        const TrashPrompt prompt = trashPrompt(entries);
        EXPECT_EQ(prompt.title, c.title);
        EXPECT_EQ(prompt.message, c.message);
    }
}

TEST(AnalyzeRules, OverviewBarsScaleByTheLargestLocation) {
    DiskReport overview;
    // With no location to measure, the scale falls back to 1.0, which keeps it usable as a
    // divisor.
    EXPECT_EQ(overviewScale(overview), 1.0);
    overview.entries = {entry(QStringLiteral("/h"), 50, QStringLiteral("Location")),
                        entry(QStringLiteral("/l"), 10, QStringLiteral("Location")),
                        entry(QStringLiteral("/c"), 100, QStringLiteral("Insight"))};
    const double scale = overviewScale(overview);
    // The insight's 100 bytes are ignored, so the largest location, 50, sets the scale. The shares
    // are then 10 / 50 = 0.2 and 100 / 50 = 2, cut to 1.0.
    EXPECT_EQ(scale, 50.0);
    EXPECT_EQ(overviewShare(overview.entries[1], scale), 0.2);
    EXPECT_EQ(overviewShare(overview.entries[2], scale), 1.0);  // capped

    DiskReport insightsOnly;
    insightsOnly.entries = {entry(QStringLiteral("/c"), 3, QStringLiteral("Insight"))};
    EXPECT_EQ(overviewScale(insightsOnly), 1.0);
    EXPECT_EQ(overviewShare(insightsOnly.entries[0], 1.0), 1.0);
    EXPECT_EQ(overviewShare(entry(QStringLiteral("/z"), 0), 1.0), 0.0);
}

TEST(AnalyzeRules, RowStates) {
    // A false first argument wins over a true second one.
    EXPECT_EQ(analysisRowState(false, true), SelectionState::unavailable);
    EXPECT_EQ(analysisRowState(true, true), SelectionState::checked);
    EXPECT_EQ(analysisRowState(true, false), SelectionState::unchecked);

    DiskEntry identified = entry(QStringLiteral("/c"));
    identified.identity = FileIdentity{1, 2, 0100000};
    EXPECT_EQ(conversationRowState(identified, true), SelectionState::checked);
    EXPECT_EQ(conversationRowState(identified, false), SelectionState::unchecked);
    // Without an identity the row is unavailable even when chosen.
    EXPECT_EQ(conversationRowState(entry(QStringLiteral("/c")), true), SelectionState::unavailable);
}

TEST(AnalyzeRules, DesktopAIGuardLowerCasesTheRunningIdOnly) {
    // The tested id comes second, behind an unrelated app, so a check that looked only at the
    // first entry would fail.
    const auto running = [](const char* id) { return QList<CleanActiveApp>{{QStringLiteral("org.other"), {}}, {QString::fromLatin1(id), {}}}; };
    EXPECT_TRUE(desktopAIRunning(running("com.openai.codex")));
    EXPECT_TRUE(desktopAIRunning(running("COM.OpenAI.Codex")));
    EXPECT_TRUE(desktopAIRunning(running("com.anthropic.ClaudeForDesktop")));
    // Ids must match in full; a known id with a suffix doesn't count.
    EXPECT_FALSE(desktopAIRunning(running("com.openai.codex.helper")));
    EXPECT_FALSE(desktopAIRunning(running("com.anthropic.claude-code")));
    EXPECT_FALSE(desktopAIRunning({}));
}

TEST(AnalyzeRules, SmallTexts) {
    // Cutting at the last slash would leave an empty string here, so the root needs its own case.
    EXPECT_EQ(parentFolder(QStringLiteral("/Users")), QStringLiteral("/"));
    EXPECT_EQ(parentFolder(QStringLiteral("/Users/u/Documents")), QStringLiteral("/Users/u"));
    EXPECT_EQ(parentFolder(QStringLiteral("/Users/u/")), QStringLiteral("/Users"));
    EXPECT_EQ(conversationCount(1), QStringLiteral("1 conversations"));
    EXPECT_EQ(conversationCount(0), QStringLiteral("0 conversations"));

    DiskReport report;
    report.entries = {entry(QStringLiteral("/a")), entry(QStringLiteral("/b")), entry(QStringLiteral("/c"))};
    QStringList order;
    // The URLs are passed as c, a but come back as a, c: the report sets the order, and the
    // unchosen b is left out.
    for (const DiskEntry& e : chosenInReportOrder(report, {QStringLiteral("/c"), QStringLiteral("/a")})) order << e.url;
    EXPECT_EQ(order, (QStringList{QStringLiteral("/a"), QStringLiteral("/c")}));
}

}  // namespace
