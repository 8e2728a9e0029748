/*
 * Converts the overview's size records to and from compact JSON, and supplies the cache's path and
 * clock. Decoding is all or nothing, and freshRecords() treats a cache that fails to decode as an
 * empty one. Encoding writes the same four keys that decoding demands, so a key must change on
 * both sides together.
 */
#include "services/storage_reports.h"

#include "services/storage_listing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Storage {

namespace {

// 1 January 2001 00:00:00 UTC in seconds since the Unix epoch: the cache's
// time base.
constexpr double kReferenceDate = 978307200.0;

// A whole number that fits 64 bits; the parser may hold it either way.
std::optional<std::int64_t> integerValue(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    // toInteger() returns its argument when the value is no whole 64-bit number, so two different
    // defaults expose a failure: 1.5 gives 0 and then 1, while a stored 0 gives 0 twice.
    const qint64 low = value.toInteger(0);
    const qint64 high = value.toInteger(1);
    if (low != high) return std::nullopt;
    return low;
}

}  // namespace

double secondsSinceReferenceDate() { return wallClockNow() - kReferenceDate; }

QString overviewCache() { return home() + QStringLiteral("/Library/Caches/Velmoret/overview_sizes.json"); }

std::optional<QList<Cached>> decodeOverviewCache(const QByteArray& contents) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(contents, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    QList<Cached> records;
    for (const QJsonValue& value : document.array()) {
        if (!value.isObject()) return std::nullopt;
        const QJsonObject object = value.toObject();
        const QJsonValue path = object.value(QStringLiteral("path"));
        const std::optional<std::int64_t> bytes = integerValue(object.value(QStringLiteral("bytes")));
        const QJsonValue partial = object.value(QStringLiteral("partial"));
        const QJsonValue at = object.value(QStringLiteral("at"));
        if (!path.isString() || !bytes || !partial.isBool() || !at.isDouble()) return std::nullopt;
        records.append(Cached{path.toString(), *bytes, partial.toBool(), at.toDouble()});
    }
    return records;
}

QByteArray encodeOverviewCache(const QList<Cached>& records) {
    QJsonArray array;
    for (const Cached& record : records) {
        // The byte count goes in as a 64-bit integer, since a double would round some counts above
        // 2^53.
        array.append(QJsonObject{
            {QStringLiteral("path"), record.path},
            {QStringLiteral("bytes"), QJsonValue(static_cast<qint64>(record.bytes))},
            {QStringLiteral("partial"), record.partial},
            {QStringLiteral("at"), record.at},
        });
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

}  // namespace Storage
