#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The two date texts of the Apps list.
namespace DateTexts {

// `date` told relative to `now` in words, the largest calendar unit that
// differs naming it: "now", "5 minutes ago", "yesterday", "last week",
// "in 3 days", "2 years ago". Named phrases stand for one day, week, month
// or year; every other count takes the full unit word. Numbers are the
// locale's; the words are English (Qt has no relative-date formatter).
QString relative(const QDateTime& date, const QDateTime& now, const QLocale& locale = QLocale());

// The day, the abbreviated month and the year in the locale's order and
// punctuation: "Dec 16, 2026" (en_US), "16 Dec 2026" (en_GB), "16. Dez. 2026" (de).
QString dayMonthYear(const QDateTime& date, const QLocale& locale = QLocale());

}  // namespace DateTexts
