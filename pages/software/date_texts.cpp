#include "pages/software/date_texts.h"

#include <QRegularExpression>

#include <array>
#include <optional>

namespace DateTexts {

namespace {

enum class Unit { year, month, week, day, hour, minute, second };

struct Difference {
    Unit unit;
    qint64 count;  // at least 1
};

QString unitWord(Unit unit, bool plural) {
    static const std::array<const char*, 7> singular{"year", "month", "week", "day", "hour", "minute", "second"};
    QString word = QString::fromLatin1(singular[static_cast<size_t>(unit)]);
    if (plural) word += u's';
    return word;
}

// The first calendar unit in which `later` is past `earlier`, with its
// count, counted the way a calendar counts: whole months by the day of the
// month and time of day, then whole weeks and days, then the clock.
std::optional<Difference> difference(const QDateTime& earlier, const QDateTime& later) {
    qint64 months = (later.date().year() - earlier.date().year()) * 12LL +
                    (later.date().month() - earlier.date().month());
    if (months > 0 && earlier.addMonths(static_cast<int>(months)) > later) --months;
    if (months >= 12) return Difference{Unit::year, months / 12};
    if (months > 0) return Difference{Unit::month, months};

    qint64 days = earlier.date().daysTo(later.date());
    if (days > 0 && earlier.addDays(days) > later) --days;
    if (days >= 7) return Difference{Unit::week, days / 7};
    if (days > 0) return Difference{Unit::day, days};

    const qint64 seconds = earlier.secsTo(later);
    if (seconds >= 3600) return Difference{Unit::hour, seconds / 3600};
    if (seconds >= 60) return Difference{Unit::minute, seconds / 60};
    if (seconds >= 1) return Difference{Unit::second, seconds};
    return std::nullopt;
}

QString named(Unit unit, bool past) {
    switch (unit) {
    case Unit::day:
        return past ? QStringLiteral("yesterday") : QStringLiteral("tomorrow");
    case Unit::week:
        return past ? QStringLiteral("last week") : QStringLiteral("next week");
    case Unit::month:
        return past ? QStringLiteral("last month") : QStringLiteral("next month");
    case Unit::year:
        return past ? QStringLiteral("last year") : QStringLiteral("next year");
    default:
        return {};
    }
}

}  // namespace

QString relative(const QDateTime& date, const QDateTime& now, const QLocale& locale) {
    const bool past = date <= now;
    const std::optional<Difference> diff = past ? difference(date, now) : difference(now, date);
    if (!diff) return QStringLiteral("now");
    if (diff->count == 1) {
        if (QString phrase = named(diff->unit, past); !phrase.isEmpty()) return phrase;
    }
    const QString amount = locale.toString(diff->count) + u' ' + unitWord(diff->unit, diff->count != 1);
    return past ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
}

QString dayMonthYear(const QDateTime& date, const QLocale& locale) {
    // The locale's long date pattern carries its order and punctuation;
    // without the weekday and with the month abbreviated it is the short
    // form wanted here.
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[^dMy']*"));
    pattern.remove(weekday);
    static const QRegularExpression fullMonth(QStringLiteral("M{4,}"));
    pattern.replace(fullMonth, QStringLiteral("MMM"));
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)y{1,2}(?!y)"));
    pattern.replace(shortYear, QStringLiteral("yyyy"));
    pattern = pattern.trimmed();
    if (pattern.isEmpty()) pattern = QStringLiteral("d MMM yyyy");
    return locale.toString(date.date(), pattern);
}

}  // namespace DateTexts
