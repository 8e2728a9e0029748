/*
 * Turns lists of scan issues into the cards, heading, explanation and copied text of the details
 * view, and compares each with the expected wording. Issues come from the fixture's issue helper
 * and go to ScanDetailsContent::of, which groups and sorts them, or to scanDetailsCopyList, which
 * keeps their order. Expected strings are matched in full, so a change of wording or separator
 * fails here.
 */
#include "clean/review/scan_details_content.h"
#include "tests/clean/review/review_fixtures.h"

#include <gtest/gtest.h>

namespace {

using reviewtest::issue;

// Reduces the cards to their titles in card order, so one comparison covers order, reason and
// count.
QStringList titles(const ScanDetailsContent& content) {
    QStringList result;
    for (const ScanDetailsCard& card : content.cards) result.append(scanDetailsCardTitle(card));
    return result;
}

TEST(ScanDetailsContent, BlockedOnlyForPosixPermissionCodes) {
    const QString posix = CleanScanIssue::posixErrorDomain();
    struct Case {
        std::optional<QString> domain;
        std::optional<int> code;
        bool blocked;
    };
    // Both the domain and the code must match. Code 2 fails on the code alone, 13 under the Cocoa
    // domain fails on the domain alone, and a missing half never counts as blocked.
    const Case cases[] = {
        {posix, 13, true},         {posix, 1, true},   {posix, 2, false},
        {QStringLiteral("NSCocoaErrorDomain"), 13, false},
        {posix, std::nullopt, false}, {std::nullopt, 13, false}, {std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const CleanScanIssue one = issue(QStringLiteral("~/x"), QStringLiteral("r"), c.domain, c.code);
        EXPECT_EQ(one.needsFullDiskAccess(), c.blocked) << c.domain.value_or("none").toStdString() << ' '
                                                       << c.code.value_or(-1);
        EXPECT_EQ(ScanDetailsContent::of({one}).hasBlocked(), c.blocked);
    }
}

TEST(ScanDetailsContent, BlockedCardFirstThenReasonsByScalarValue) {
    const QString posix = CleanScanIssue::posixErrorDomain();
    // U+1F4BE lies beyond U+FFFF: its UTF-16 units (D83D ...) sort before
    // U+FF01 although the character itself sorts after it.
    const QString astral = QString::fromUcs4(U"\U0001F4BE disk");
    // U+FF01 is the single unit FF01. Comparing units puts D83D first, while comparing characters
    // puts FF01 before 1F4BE, so the two orders disagree.
    const QString fullwidth = QString::fromUcs4(U"\uFF01 mark");
    // The astral reason is reported before the fullwidth one, so keeping report order would fail
    // too. The two blocked issues have different reasons yet must share one card.
    const QList<CleanScanIssue> issues{
        issue(QStringLiteral("~/z"), QStringLiteral("Timed out"), std::nullopt, std::nullopt),
        issue(QStringLiteral("~/locked"), QStringLiteral("Permission denied"), posix, 13),
        issue(QStringLiteral("~/s"), astral, std::nullopt, std::nullopt),
        issue(QStringLiteral("~/f"), fullwidth, std::nullopt, std::nullopt),
        issue(QStringLiteral("~/y"), QStringLiteral("Timed out"), std::nullopt, std::nullopt),
        issue(QStringLiteral("~/m"), QStringLiteral("Operation not permitted"), posix, 1),
    };
    const ScanDetailsContent content = ScanDetailsContent::of(issues);
    EXPECT_EQ(content.heading(), QStringLiteral("macOS blocked 2 locations"));
    EXPECT_EQ(titles(content), (QStringList{QStringLiteral("Needs Full Disk Access · 2"),
                                            QStringLiteral("Timed out · 2"), fullwidth + QStringLiteral(" · 1"),
                                            astral + QStringLiteral(" · 1")}));
    // Reported last, but second in the blocked card, after ~/locked.
    EXPECT_EQ(content.cards[0].issues[1].path, QStringLiteral("~/m"));
    // Report order inside a card.
    EXPECT_EQ(content.cards[1].issues[0].path, QStringLiteral("~/z"));
    EXPECT_EQ(content.cards[1].issues[1].path, QStringLiteral("~/y"));

    // Takes only the astral issue, which is not blocked, so the heading carries no count.
    const ScanDetailsContent others = ScanDetailsContent::of(issues.mid(2, 1));
    EXPECT_EQ(others.heading(), QStringLiteral("Locations not measured"));
    EXPECT_EQ(others.explanation(),
              QStringLiteral("These locations were skipped, so their sizes are missing from the total."));
}

TEST(ScanDetailsContent, CopyListTakesEveryIssueInReportOrder) {
    const QString posix = CleanScanIssue::posixErrorDomain();
    const QList<CleanScanIssue> issues{
        issue(QStringLiteral("~/Library/Caches/com.example.locked"), QStringLiteral("Permission denied"), posix, 13),
        issue(QStringLiteral("/very/long/path"), QStringLiteral("Timed out"), std::nullopt, std::nullopt),
    };
    // Two spaces part path from reason and a newline parts the issues, with none after the last.
    EXPECT_EQ(scanDetailsCopyList(issues),
              QStringLiteral("~/Library/Caches/com.example.locked  Permission denied\n/very/long/path  Timed out"));
    EXPECT_EQ(scanDetailsCopyList(issues.mid(0, 1)),
              QStringLiteral("~/Library/Caches/com.example.locked  Permission denied"));
    // QString compares null and empty as equal, so either result passes.
    EXPECT_EQ(scanDetailsCopyList({}), QString());
}

}  // namespace
