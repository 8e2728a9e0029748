// The binary form, "bplist00": a header, the objects, a table of their
// offsets and a 32-byte trailer that says how to read the table. Every
// number in it comes from the file, so each one is checked before use:
// offsets must land inside the object area, lengths must fit what is left
// of it, and a reference may not lead back to an object being read.

#include "platform/property_list_formats.h"

#include <cstring>
#include <limits>
#include <unordered_map>

namespace platform::plist {

namespace {

constexpr qsizetype kHeaderSize = 8;
constexpr qsizetype kTrailerSize = 32;

class BinaryReader {
public:
    bool limitPassed() const { return counter_.limitPassed(); }

    BinaryReader(QByteArrayView data, const PlistLimits& limits) : data_(data), limits_(limits), counter_(limits) {}

    std::optional<PlistValue> read() {
        if (!data_.startsWith("bplist00") || !readTrailer()) return std::nullopt;
        onPath_.assign(static_cast<std::size_t>(objectCount_), false);
        return object(topObject_, 0);
    }

private:
    // An unsigned big-endian number of `width` bytes (1 to 8) at `position`,
    // which must end before `end`.
    std::optional<std::uint64_t> number(std::uint64_t position, unsigned width, std::uint64_t end) const {
        if (width == 0 || width > 8 || position > end || end - position < width) return std::nullopt;
        std::uint64_t value = 0;
        for (unsigned i = 0; i < width; ++i)
            value = (value << 8) | static_cast<unsigned char>(data_[static_cast<qsizetype>(position + i)]);
        return value;
    }

    bool readTrailer() {
        const auto size = static_cast<std::uint64_t>(data_.size());
        if (data_.size() < kHeaderSize + 1 + kTrailerSize) return false;
        const std::uint64_t trailer = size - kTrailerSize;
        offsetSize_ = static_cast<unsigned char>(data_[static_cast<qsizetype>(trailer + 6)]);
        referenceSize_ = static_cast<unsigned char>(data_[static_cast<qsizetype>(trailer + 7)]);
        if (offsetSize_ < 1 || offsetSize_ > 8 || referenceSize_ < 1 || referenceSize_ > 8) return false;
        objectCount_ = *number(trailer + 8, 8, size);
        topObject_ = *number(trailer + 16, 8, size);
        tableOffset_ = *number(trailer + 24, 8, size);

        // Objects lie between the header and the offset table; the table
        // ends where the trailer begins.
        if (objectCount_ < 1 || topObject_ >= objectCount_) return false;
        if (tableOffset_ < kHeaderSize + 1 || tableOffset_ > trailer) return false;
        if (objectCount_ > (trailer - tableOffset_) / offsetSize_) return false;
        // Every object must be reachable by a reference of the given width.
        if (referenceSize_ < 8 && objectCount_ - 1 > (std::uint64_t{1} << (8 * referenceSize_)) - 1) return false;
        return true;
    }

    std::optional<std::uint64_t> offsetOf(std::uint64_t reference) const {
        if (reference >= objectCount_) return std::nullopt;
        const auto offset =
            number(tableOffset_ + reference * offsetSize_, offsetSize_, tableOffset_ + objectCount_ * offsetSize_);
        if (!offset || *offset < kHeaderSize || *offset >= tableOffset_) return std::nullopt;
        return offset;
    }

    // The length of a data, string or container object: the marker's low
    // nibble, or for 0xF an integer object that follows the marker. Sets
    // `start` to the first byte of the contents.
    std::optional<std::uint64_t> length(std::uint64_t offset, unsigned nibble, std::uint64_t& start) const {
        if (nibble != 0xF) {
            start = offset + 1;
            return nibble;
        }
        if (offset + 1 >= tableOffset_) return std::nullopt;
        const auto marker = static_cast<unsigned char>(data_[static_cast<qsizetype>(offset + 1)]);
        if ((marker >> 4) != 0x1 || (marker & 0xF) > 3) return std::nullopt;
        const unsigned width = 1u << (marker & 0xF);
        const auto value = number(offset + 2, width, tableOffset_);
        start = offset + 2 + width;
        return value;
    }

    // Whether `count` items of `unit` bytes fit between `start` and the
    // offset table.
    bool fits(std::uint64_t start, std::uint64_t count, std::uint64_t unit) const {
        return start <= tableOffset_ && count <= (tableOffset_ - start) / unit;
    }

    std::optional<PlistValue> object(std::uint64_t reference, int depth) {
        if (!counter_.take()) return std::nullopt;
        if (const auto cached = leaves_.find(reference); cached != leaves_.end()) return cached->second;
        const auto offset = offsetOf(reference);
        if (!offset) return std::nullopt;
        const auto marker = static_cast<unsigned char>(data_[static_cast<qsizetype>(*offset)]);
        const unsigned kind = marker >> 4;
        const unsigned nibble = marker & 0xF;

        switch (kind) {
        case 0x0:
            // Null and fill bytes are not property-list values.
            if (nibble == 0x8) return PlistValue{false};
            if (nibble == 0x9) return PlistValue{true};
            return std::nullopt;
        case 0x1: return integer(*offset + 1, nibble);
        case 0x2: return real(*offset + 1, nibble);
        case 0x3: {
            if (nibble != 0x3) return std::nullopt;
            const auto seconds = real(*offset + 1, 3);
            if (!seconds) return std::nullopt;
            return PlistValue{PlistDate{std::get<double>(seconds->data)}};
        }
        case 0x4:
        case 0x5:
        case 0x6: return remember(reference, leaf(kind, *offset, nibble));
        case 0x8: {
            // One to sixteen bytes; archivers use at most four.
            const unsigned width = nibble + 1;
            if (!fits(*offset + 1, width, 1)) return std::nullopt;
            const unsigned high = width > 8 ? width - 8 : 0;
            for (unsigned i = 0; i < high; ++i) {
                if (data_[static_cast<qsizetype>(*offset + 1 + i)] != 0) return std::nullopt;
            }
            const auto value = number(*offset + 1 + high, width - high, tableOffset_);
            if (!value) return std::nullopt;
            return PlistValue{PlistUid{*value}};
        }
        case 0xA:
        case 0xD: return container(reference, kind, *offset, nibble, depth);
        default:
            // Sets, ordered sets and unassigned markers.
            return std::nullopt;
        }
    }

    std::optional<PlistValue> integer(std::uint64_t start, unsigned nibble) const {
        if (nibble > 4) return std::nullopt;
        const unsigned width = 1u << nibble;
        if (!fits(start, width, 1)) return std::nullopt;
        if (width < 8) return PlistValue{static_cast<std::int64_t>(*number(start, width, tableOffset_))};
        if (width == 8) return PlistValue{static_cast<std::int64_t>(*number(start, 8, tableOffset_))};
        // Sixteen bytes: writers use them for values above the signed
        // 64-bit range. Anything that does not fit 64 bits is refused.
        const std::uint64_t high = *number(start, 8, tableOffset_);
        const std::uint64_t low = *number(start + 8, 8, tableOffset_);
        const bool lowNegative = low > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (high == 0) {
            if (lowNegative) return PlistValue{low};
            return PlistValue{static_cast<std::int64_t>(low)};
        }
        if (high == std::numeric_limits<std::uint64_t>::max() && lowNegative)
            return PlistValue{static_cast<std::int64_t>(low)};
        return std::nullopt;
    }

    std::optional<PlistValue> real(std::uint64_t start, unsigned nibble) const {
        if (nibble == 2) {
            const auto bits = number(start, 4, tableOffset_);
            if (!bits) return std::nullopt;
            const auto raw = static_cast<std::uint32_t>(*bits);
            float value;
            std::memcpy(&value, &raw, sizeof value);
            return PlistValue{static_cast<double>(value)};
        }
        if (nibble == 3) {
            const auto bits = number(start, 8, tableOffset_);
            if (!bits) return std::nullopt;
            double value;
            std::memcpy(&value, &*bits, sizeof value);
            return PlistValue{value};
        }
        return std::nullopt;
    }

    std::optional<PlistValue> leaf(unsigned kind, std::uint64_t offset, unsigned nibble) const {
        std::uint64_t start = 0;
        const auto count = length(offset, nibble, start);
        const std::uint64_t unit = kind == 0x6 ? 2 : 1;
        if (!count || !fits(start, *count, unit)) return std::nullopt;
        const char* bytes = data_.data() + start;
        const auto size = static_cast<qsizetype>(*count);
        if (kind == 0x4) return PlistValue{QByteArray(bytes, size)};
        if (kind == 0x5) {
            for (qsizetype i = 0; i < size; ++i) {
                if (static_cast<unsigned char>(bytes[i]) > 0x7F) return std::nullopt;
            }
            return PlistValue{QString::fromLatin1(bytes, size)};
        }
        QString text(size, Qt::Uninitialized);
        char16_t* units = reinterpret_cast<char16_t*>(text.data());
        for (qsizetype i = 0; i < size; ++i) {
            units[i] = static_cast<char16_t>((static_cast<unsigned char>(bytes[2 * i]) << 8) |
                                             static_cast<unsigned char>(bytes[2 * i + 1]));
        }
        return PlistValue{text};
    }

    // Strings and data are kept once per object, so a value that many
    // containers share is decoded once and its text shared, not copied.
    std::optional<PlistValue> remember(std::uint64_t reference, std::optional<PlistValue> value) {
        if (value) leaves_.emplace(reference, *value);
        return value;
    }

    std::optional<PlistValue> container(std::uint64_t reference, unsigned kind, std::uint64_t offset, unsigned nibble,
                                        int depth) {
        if (!counter_.enters(depth)) return std::nullopt;
        if (onPath_[reference]) return std::nullopt;  // a cycle
        std::uint64_t start = 0;
        const auto count = length(offset, nibble, start);
        const std::uint64_t perItem = kind == 0xD ? 2 : 1;
        if (!count || *count > std::numeric_limits<std::uint64_t>::max() / perItem ||
            !fits(start, *count * perItem, referenceSize_))
            return std::nullopt;
        // No more values than the object limit still allows can be built,
        // so the count from the file never sizes an allocation by itself.
        if (!counter_.allows(*count)) return std::nullopt;

        onPath_[reference] = true;
        std::optional<PlistValue> result;
        if (kind == 0xA) {
            result = array(start, *count, depth);
        } else {
            result = dictionary(start, *count, depth);
        }
        onPath_[reference] = false;
        return result;
    }

    std::optional<PlistValue> array(std::uint64_t start, std::uint64_t count, int depth) {
        PlistArray items;
        items.reserve(static_cast<std::size_t>(count));
        for (std::uint64_t i = 0; i < count; ++i) {
            auto item = object(*number(start + i * referenceSize_, referenceSize_, tableOffset_), depth + 1);
            if (!item) return std::nullopt;
            items.push_back(std::move(*item));
        }
        return PlistValue{std::move(items)};
    }

    std::optional<PlistValue> dictionary(std::uint64_t start, std::uint64_t count, int depth) {
        DictionaryBuilder members;
        const std::uint64_t valuesStart = start + count * referenceSize_;
        for (std::uint64_t i = 0; i < count; ++i) {
            auto key = object(*number(start + i * referenceSize_, referenceSize_, tableOffset_), depth + 1);
            if (!key || !key->string()) return std::nullopt;
            auto value = object(*number(valuesStart + i * referenceSize_, referenceSize_, tableOffset_), depth + 1);
            if (!value) return std::nullopt;
            members.set(*key->string(), std::move(*value));
        }
        return members.take();
    }

    QByteArrayView data_;
    const PlistLimits& limits_;
    ObjectCounter counter_;
    unsigned offsetSize_ = 0;
    unsigned referenceSize_ = 0;
    std::uint64_t objectCount_ = 0;
    std::uint64_t topObject_ = 0;
    std::uint64_t tableOffset_ = 0;
    std::vector<bool> onPath_;
    std::unordered_map<std::uint64_t, PlistValue> leaves_;
};

}  // namespace

std::optional<PlistValue> parseBinary(QByteArrayView data, const PlistLimits& limits, bool& limitPassed) {
    BinaryReader reader(data, limits);
    auto value = reader.read();
    limitPassed = limitPassed || reader.limitPassed();
    return value;
}

}  // namespace platform::plist
