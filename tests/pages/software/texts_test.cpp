/*
 * Checks the small text functions of the software pages on fixed inputs: dates in words and by
 * locale, the last characters of a text, and the search, label and removal for formulae. The
 * current time and the locale are passed in, so the results do not depend on the clock or settings
 * of the machine.
 */
#include "pages/software/date_texts.h"
#include "pages/software/formulae.h"
#include "pages/software/text_tail.h"

#include <gtest/gtest.h>

TEST(DateTexts, RelativeNamesTheLargestUnit) {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Ages are cut down to whole units, not rounded: 15 days give "2 weeks ago", and four and a
    // half months give "4 months ago". Months follow the calendar, so 15 February is "last month"
    // after just 28 days. A day needs 24 full hours: 23:00 the evening before is still "13 hours
    // ago", while 11:00 is 25 hours back and becomes "yesterday".
    const QDateTime now(QDate(2026, 3, 15), QTime(12, 0, 0));
    struct Case {
        QDateTime date;
        const char* expected;
    } cases[] = {
        {now, "now"},
        {now.addMSecs(-400), "now"},
        {now.addSecs(-1), "1 second ago"},
        {now.addSecs(-59), "59 seconds ago"},
        {now.addSecs(-60), "1 minute ago"},
        {now.addSecs(-3 * 3600 - 5), "3 hours ago"},
        {QDateTime(QDate(2026, 3, 14), QTime(23, 0)), "13 hours ago"},  // less than a whole day
        {QDateTime(QDate(2026, 3, 14), QTime(11, 0)), "yesterday"},
        {QDateTime(QDate(2026, 3, 12), QTime(12, 0)), "3 days ago"},
        {QDateTime(QDate(2026, 3, 8), QTime(12, 0)), "last week"},
        {QDateTime(QDate(2026, 2, 28), QTime(12, 0)), "2 weeks ago"},
        {QDateTime(QDate(2026, 2, 15), QTime(12, 0)), "last month"},
        {QDateTime(QDate(2025, 11, 1), QTime(12, 0)), "4 months ago"},
        {QDateTime(QDate(2025, 3, 15), QTime(12, 0)), "last year"},
        {QDateTime(QDate(2021, 1, 1), QTime(12, 0)), "5 years ago"},
        {now.addSecs(120), "in 2 minutes"},
        {QDateTime(QDate(2026, 3, 16), QTime(12, 0)), "tomorrow"},
        {QDateTime(QDate(2026, 3, 25), QTime(12, 0)), "next week"},
        {QDateTime(QDate(2028, 4, 1), QTime(12, 0)), "in 2 years"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateTexts::relative(c.date, now, us), QString::fromUtf8(c.expected)) << c.date.toString().toStdString();
    // Counts are written as the locale writes numbers.
    EXPECT_EQ(DateTexts::relative(QDateTime(QDate(526, 3, 15), QTime(12, 0)), now, us),
              QStringLiteral("1,500 years ago"));
}

TEST(DateTexts, DayMonthYearFollowsTheLocale) {
    // A one-digit day shows that no zero is put in front of it.
    const QDateTime date(QDate(2026, 12, 6), QTime(9, 30));
    EXPECT_EQ(DateTexts::dayMonthYear(date, QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("Dec 6, 2026"));
    EXPECT_EQ(DateTexts::dayMonthYear(date, QLocale(QLocale::English, QLocale::UnitedKingdom)),
              QStringLiteral("6 Dec 2026"));
    const QString german = DateTexts::dayMonthYear(date, QLocale(QLocale::German, QLocale::Germany));
    // Only the start and end are compared, because the short month name may or may not carry a
    // dot, depending on the locale data.
    EXPECT_TRUE(german.startsWith(QStringLiteral("6. Dez"))) << german.toStdString();
    EXPECT_TRUE(german.endsWith(QStringLiteral("2026"))) << german.toStdString();
}

TEST(LastCharacters, NeverSplitsAGrapheme) {
    const QString family = QStringLiteral("👨‍👩‍👧");  // one cluster of five code points
    const QString accented = QStringLiteral("e\u0301");    // e and a combining acute
    // The count is in characters as a reader sees them. The family takes eight UTF-16 units but
    // counts as one, so 2 also leaves room for the "b"; a flag is two code points and stays whole.
    // A count beyond the length returns the whole text.
    struct Case {
        QString text;
        qsizetype count;
        QString expected;
    } cases[] = {
        {QStringLiteral("abcdef"), 3, QStringLiteral("def")},
        {QStringLiteral("ab"), 400, QStringLiteral("ab")},
        {QStringLiteral(""), 3, QStringLiteral("")},
        {QStringLiteral("abc"), 0, QStringLiteral("")},
        {QStringLiteral("x😀"), 1, QStringLiteral("😀")},  // QString::right(1) would cut the pair
        {QStringLiteral("ab") + family, 2, QStringLiteral("b") + family},
        {QStringLiteral("caf") + accented, 1, accented},
        {QStringLiteral("🇫🇷🇩🇪"), 1, QStringLiteral("🇩🇪")},
    };
    for (const Case& c : cases) EXPECT_EQ(lastCharacters(c.text, c.count), c.expected) << c.text.toStdString();
}

TEST(Formulae, SearchByNameOnlyAndLabelCountsRowsShown) {
    const QList<InstalledCommandLineTool> tools{
        {QStringLiteral("jq"), {QStringLiteral("1.7")}},
        {QStringLiteral("python@3.12"), {QStringLiteral("3.12.1"), QStringLiteral("3.12.2")}},
        {QStringLiteral("wget"), {QStringLiteral("1.21")}},
    };
    // An empty search keeps all tools in their order.
    EXPECT_EQ(formulaeShown(tools, {}), tools);
    EXPECT_EQ(formulaeShown(tools, QStringLiteral("JQ")), QList<InstalledCommandLineTool>{tools[0]});
    EXPECT_TRUE(formulaeShown(tools, QStringLiteral("1.7")).isEmpty());  // versions take no part
    EXPECT_EQ(formulaeLabel(formulaeShown(tools, QStringLiteral("t")).size()), QStringLiteral("Homebrew formulae · 2"));
    // "jq" is in this list twice, first and last, and both entries must go while the others keep
    // their order.
    EXPECT_EQ(withoutFormula(tools + QList<InstalledCommandLineTool>{tools[0]}, QStringLiteral("jq")),
              (QList<InstalledCommandLineTool>{tools[1], tools[2]}));
}
