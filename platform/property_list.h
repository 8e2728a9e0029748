#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace platform {

struct PlistValue;
struct PlistMember;

using PlistArray = std::vector<PlistValue>;
// Members in file order. Keys are unique: a key written twice keeps its
// last value, as the system's own reader does.
using PlistDictionary = std::vector<PlistMember>;

// A point in time as property lists keep it: seconds since
// 2001-01-01 00:00:00 UTC.
struct PlistDate {
    double secondsSinceReference = 0;

    QDateTime toDateTime() const;
    friend bool operator==(const PlistDate&, const PlistDate&) = default;
};

// A reference inside a keyed archive; kept as its number, never followed.
struct PlistUid {
    std::uint64_t value = 0;
    friend bool operator==(const PlistUid&, const PlistUid&) = default;
};

// One value of a property list. Integers are signed 64-bit; only values
// above that range (unsigned, up to 2^64 - 1) are held as std::uint64_t.
struct PlistValue {
    using Data = std::variant<bool, std::int64_t, std::uint64_t, double, PlistDate, QByteArray, QString, PlistUid,
                              PlistArray, PlistDictionary>;
    Data data;

    const QString* string() const { return std::get_if<QString>(&data); }
    const PlistArray* array() const { return std::get_if<PlistArray>(&data); }
    const PlistDictionary* dictionary() const { return std::get_if<PlistDictionary>(&data); }
    std::optional<bool> boolean() const;
    std::optional<std::int64_t> integer() const;

    // The member `key` of a dictionary; null when this is no dictionary or
    // has no such key.
    const PlistValue* value(QStringView key) const;
    // The member `key` when it is a string; none otherwise.
    std::optional<QString> stringValue(QStringView key) const;
};

struct PlistMember {
    QString key;
    PlistValue value;
};

bool operator==(const PlistValue& lhs, const PlistValue& rhs);
bool operator==(const PlistMember& lhs, const PlistMember& rhs);

// What a reader accepts. Property lists come from other software, so every
// input is bounded before anything is built from it.
struct PlistLimits {
    qsizetype maxBytes = 16 * 1024 * 1024;
    // Containers inside containers; the parsers recurse this deep at most.
    int maxDepth = 64;
    // Values built, counting a shared binary object at every place it is
    // used, so a small file of repeated references cannot grow without end.
    qsizetype maxObjects = 500000;
};

// Why a property list was not read. Only `malformed` says anything about
// the file's form; the others leave it unjudged.
enum class PlistRefusal { malformed, overLimit, unreadable, notRegularFile };

// "malformed", "over a limit", "unreadable", "not a regular file".
QString rawValue(PlistRefusal refusal);

// The value read, or why there is none.
struct PlistRead {
    std::optional<PlistValue> value;
    PlistRefusal refusal = PlistRefusal::malformed;  // meaningful only without a value
};

// Parses a property list in the binary ("bplist00"), XML or old-style text
// form. None on any fault: malformed or truncated input, an offset outside
// the data, a reference cycle, or a limit passed. A dictionary's keys are
// always strings.
std::optional<PlistValue> parsePropertyList(QByteArrayView data, const PlistLimits& limits = {});
// The same, telling a malformed input from one past a limit.
PlistRead inspectPropertyList(QByteArrayView data, const PlistLimits& limits = {});

// Reads and parses the file at `path` (links followed). Only a regular file
// no larger than limits.maxBytes is read; a pipe or device is refused
// without blocking.
std::optional<PlistValue> readPropertyListFile(const QString& path, const PlistLimits& limits = {});
// The same, saying why a file was refused.
PlistRead inspectPropertyListFile(const QString& path, const PlistLimits& limits = {});

}  // namespace platform
