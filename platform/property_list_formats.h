#pragma once

// The three property-list parsers behind parsePropertyList(). Each takes
// the whole input and gives none on any fault.

#include "platform/property_list.h"

#include <QHash>

namespace platform::plist {

// Counts the values a parse builds against limits.maxObjects and watches
// the depth, remembering whether a limit stopped the parse: a file refused
// for its size is not thereby malformed.
class ObjectCounter {
public:
    explicit ObjectCounter(const PlistLimits& limits) : limit_(limits.maxObjects), maxDepth_(limits.maxDepth) {}
    // False once the limit is passed.
    bool take() { return ++count_ <= limit_ || refuse(); }
    qsizetype remaining() const { return count_ >= limit_ ? 0 : limit_ - count_; }
    // Whether `count` more values may still be built.
    bool allows(std::uint64_t count) { return count <= static_cast<std::uint64_t>(remaining()) || refuse(); }
    // Whether a container may open at `depth`.
    bool enters(int depth) { return depth < maxDepth_ || refuse(); }
    bool limitPassed() const { return passed_; }

private:
    bool refuse() {
        passed_ = true;
        return false;
    }
    qsizetype limit_;
    int maxDepth_;
    qsizetype count_ = 0;
    bool passed_ = false;
};

// Builds a dictionary member by member; a key met again replaces the value
// it had, in its first place. The index keeps that linear in the members.
class DictionaryBuilder {
public:
    void set(QString key, PlistValue value) {
        if (const auto found = index_.constFind(key); found != index_.cend()) {
            members_[static_cast<std::size_t>(*found)].value = std::move(value);
            return;
        }
        index_.insert(key, static_cast<qsizetype>(members_.size()));
        members_.push_back(PlistMember{std::move(key), std::move(value)});
    }
    PlistValue take() { return PlistValue{std::move(members_)}; }

private:
    PlistDictionary members_;
    QHash<QString, qsizetype> index_;
};

// `limitPassed` is set when a limit, not the input's form, stopped the parse.
std::optional<PlistValue> parseBinary(QByteArrayView data, const PlistLimits& limits, bool& limitPassed);
std::optional<PlistValue> parseXml(QByteArrayView data, const PlistLimits& limits, bool& limitPassed);
std::optional<PlistValue> parseOldStyle(QByteArrayView data, const PlistLimits& limits, bool& limitPassed);

// Seconds since the property-list reference date (2001-01-01 UTC) of a
// date-time.
double secondsSinceReference(const QDateTime& dateTime);

}  // namespace platform::plist
