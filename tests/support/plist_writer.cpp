/*
 * Turns property list values into bytes, in binary or XML form. In the binary form, each encoded
 * object sits in one list and its index there is the reference that containers use to point at it.
 * addValue walks a value tree and fills that list, then finish lays the objects end to end and
 * closes them with an offset table and a trailer. The XML form needs no references, so it recurses
 * over the tree and appends straight to a single buffer.
 */
#include "tests/support/plist_writer.h"

#include <cstring>

namespace testsupport {

namespace {

// Keeps the lowest `width` bytes, most significant first, so the caller must choose a width that
// holds the value. For 0x1234 and a width of 2 the shifts are 8 and 0, which gives 12 34.
void appendBigEndian(QByteArray& out, std::uint64_t value, unsigned width) {
    for (unsigned i = width; i > 0; --i) out.append(static_cast<char>((value >> (8 * (i - 1))) & 0xFF));
}

// Only powers of two come back, because integer objects can state no other width. 255 gives 1, 256
// gives 2 and 65536 gives 4.
unsigned widthFor(std::uint64_t value) {
    if (value < (1u << 8)) return 1;
    if (value < (1u << 16)) return 2;
    if (value < (std::uint64_t{1} << 32)) return 4;
    return 8;
}

// Integer markers hold the base 2 logarithm of the width: 1, 2, 4 and 8 bytes become 0, 1, 2 and
// 3.
unsigned nibbleFor(unsigned width) { return width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3; }

// A marker with its count in the low nibble, or 0xF and an integer object.
QByteArray header(unsigned kind, std::uint64_t count) {
    QByteArray out;
    // A count of 15 cannot stand in the nibble, since 0xF announces an integer object. For kind 5,
    // a count of 14 gives 5E, 15 gives 5F 10 0F and 300 gives 5F 11 01 2C.
    if (count < 15) {
        out.append(static_cast<char>((kind << 4) | count));
        return out;
    }
    out.append(static_cast<char>((kind << 4) | 0xF));
    const unsigned width = widthFor(count);
    out.append(static_cast<char>(0x10 | nibbleFor(width)));
    appendBigEndian(out, count, width);
    return out;
}

QByteArray eightBytes(unsigned char marker, double value) {
    QByteArray out(1, static_cast<char>(marker));
    std::uint64_t bits;
    // Copying the bytes keeps the exact bit pattern without aliasing trouble; a cast would convert
    // the number instead. 1.0 becomes 3F F0 and six zero bytes after the marker.
    std::memcpy(&bits, &value, sizeof bits);
    appendBigEndian(out, bits, 8);
    return out;
}

void appendXml(QByteArray& out, const platform::PlistValue& value) {
    using namespace platform;
    const auto& data = value.data;
    // Strings and keys both pass through here, as an ampersand or angle bracket in them would
    // otherwise be read as markup.
    auto escaped = [](const QString& text) { return text.toHtmlEscaped().toUtf8(); };
    if (const auto* flag = std::get_if<bool>(&data)) {
        out += *flag ? "<true/>" : "<false/>";
    } else if (const auto* number = std::get_if<std::int64_t>(&data)) {
        out += "<integer>" + QByteArray::number(static_cast<qlonglong>(*number)) + "</integer>";
    } else if (const auto* big = std::get_if<std::uint64_t>(&data)) {
        out += "<integer>" + QByteArray::number(static_cast<qulonglong>(*big)) + "</integer>";
    } else if (const auto* real = std::get_if<double>(&data)) {
        // Seventeen significant digits are enough for a finite double to read back as the same
        // value.
        out += "<real>" + QByteArray::number(*real, 'g', 17) + "</real>";
    } else if (const auto* date = std::get_if<PlistDate>(&data)) {
        out += "<date>" + date->toDateTime().toString(Qt::ISODate).toUtf8() + "</date>";
    } else if (const auto* bytes = std::get_if<QByteArray>(&data)) {
        out += "<data>" + bytes->toBase64() + "</data>";
    } else if (const auto* text = std::get_if<QString>(&data)) {
        out += "<string>" + escaped(*text) + "</string>";
    } else if (const auto* items = std::get_if<PlistArray>(&data)) {
        out += "<array>";
        for (const auto& item : *items) appendXml(out, item);
        out += "</array>";
    } else if (const auto* members = std::get_if<PlistDictionary>(&data)) {
        out += "<dict>";
        for (const auto& member : *members) {
            out += "<key>" + escaped(member.key) + "</key>";
            appendXml(out, member.value);
        }
        out += "</dict>";
    }
}

}  // namespace

// The empty entry holds the index, so children can be added before their container is encoded.
// Until set fills it, the object has no bytes.
std::uint64_t BinaryPlistBuilder::reserve() {
    objects_.emplace_back();
    return objects_.size() - 1;
}

// The reference must have come from reserve or add on this builder. A second call replaces the
// earlier bytes.
void BinaryPlistBuilder::set(std::uint64_t reference, QByteArray encoded) { objects_[reference] = std::move(encoded); }

std::uint64_t BinaryPlistBuilder::add(QByteArray encoded) {
    objects_.push_back(std::move(encoded));
    return objects_.size() - 1;
}

QByteArray BinaryPlistBuilder::string(const QString& text) {
    bool ascii = true;
    for (const QChar c : text) ascii = ascii && c.unicode() < 0x80;
    // One byte per character is only possible when each one is below 0x80; a single other
    // character moves the whole string to the two-byte form.
    if (ascii) return header(0x5, static_cast<std::uint64_t>(text.size())) + text.toLatin1();
    // The count is in UTF-16 units, not bytes or characters: a character written as a surrogate
    // pair counts as 2 and takes 4 bytes.
    QByteArray out = header(0x6, static_cast<std::uint64_t>(text.size()));
    for (const QChar c : text) appendBigEndian(out, c.unicode(), 2);
    return out;
}

QByteArray BinaryPlistBuilder::integer(std::int64_t value) {
    // Shorter integers are read as unsigned, so a negative one takes the full 8 bytes in two's
    // complement: -1 is 13 followed by eight FF bytes.
    if (value < 0) {
        QByteArray out(1, '\x13');
        appendBigEndian(out, static_cast<std::uint64_t>(value), 8);
        return out;
    }
    const unsigned width = widthFor(static_cast<std::uint64_t>(value));
    QByteArray out(1, static_cast<char>(0x10 | nibbleFor(width)));
    appendBigEndian(out, static_cast<std::uint64_t>(value), width);
    return out;
}

// The items are references, not encoded objects. Their width must match the one finish puts in the
// trailer, so both come from referenceSize_.
QByteArray BinaryPlistBuilder::array(const std::vector<std::uint64_t>& items) const {
    QByteArray out = header(0xA, items.size());
    for (const auto item : items) appendBigEndian(out, item, referenceSize_);
    return out;
}

// All keys come before all values, paired by position. The header counts the keys only, so both
// lists must have the same length.
QByteArray BinaryPlistBuilder::dictionary(const std::vector<std::uint64_t>& keys,
                                          const std::vector<std::uint64_t>& values) const {
    QByteArray out = header(0xD, keys.size());
    for (const auto key : keys) appendBigEndian(out, key, referenceSize_);
    for (const auto value : values) appendBigEndian(out, value, referenceSize_);
    return out;
}

std::uint64_t BinaryPlistBuilder::addValue(const platform::PlistValue& value) {
    using namespace platform;
    const auto& data = value.data;
    if (const auto* flag = std::get_if<bool>(&data)) return add(QByteArray(1, *flag ? '\x09' : '\x08'));
    if (const auto* number = std::get_if<std::int64_t>(&data)) return add(integer(*number));
    if (const auto* big = std::get_if<std::uint64_t>(&data)) {
        // An 8-byte integer is read as signed, so an unsigned 64-bit value goes out as a 16-byte
        // one with its upper half zero.
        QByteArray out(1, '\x14');
        appendBigEndian(out, 0, 8);
        appendBigEndian(out, *big, 8);
        return add(out);
    }
    if (const auto* real = std::get_if<double>(&data)) return add(eightBytes(0x23, *real));
    if (const auto* date = std::get_if<PlistDate>(&data)) return add(eightBytes(0x33, date->secondsSinceReference));
    if (const auto* bytes = std::get_if<QByteArray>(&data))
        return add(header(0x4, static_cast<std::uint64_t>(bytes->size())) + *bytes);
    if (const auto* text = std::get_if<QString>(&data)) return add(string(*text));
    if (const auto* uid = std::get_if<PlistUid>(&data)) {
        const unsigned width = widthFor(uid->value);
        // Unlike an integer, a UID marker holds the width minus one: the value 300 gives 81 01 2C.
        QByteArray out(1, static_cast<char>(0x80 | (width - 1)));
        appendBigEndian(out, uid->value, width);
        return add(out);
    }
    // A container takes its reference before its children take theirs. In an empty builder with
    // 2-byte references, an array of two strings is object 0, the strings are 1 and 2, and the
    // array encodes as A2 00 01 00 02.
    const std::uint64_t self = reserve();
    if (const auto* items = std::get_if<PlistArray>(&data)) {
        std::vector<std::uint64_t> references;
        for (const auto& item : *items) references.push_back(addValue(item));
        set(self, array(references));
    } else {
        const auto& members = std::get<PlistDictionary>(data);
        std::vector<std::uint64_t> keys;
        std::vector<std::uint64_t> values;
        for (const auto& member : members) {
            // Equal keys are not shared: each member adds its own key object, even when the same
            // text was added before.
            keys.push_back(add(string(member.key)));
            values.push_back(addValue(member.value));
        }
        set(self, dictionary(keys, values));
    }
    return self;
}

QByteArray BinaryPlistBuilder::finish(std::uint64_t top, unsigned offsetSize) const {
    QByteArray out("bplist00");
    std::vector<std::uint64_t> offsets;
    for (const auto& object : objects_) {
        // Offsets count from the start of the file, so the first object is at 8, right after the
        // magic.
        offsets.push_back(static_cast<std::uint64_t>(out.size()));
        out.append(object);
    }
    const auto tableOffset = static_cast<std::uint64_t>(out.size());
    // The table follows the last object, so its offset is at least as large as any in it, and a
    // width that holds it holds them all.
    if (offsetSize == 0) offsetSize = widthFor(tableOffset);
    for (const auto offset : offsets) appendBigEndian(out, offset, offsetSize);
    // The trailer is always 32 bytes, which lets a reader find it from the end: 6 of padding, 2
    // sizes, then three 8-byte numbers.
    out.append(QByteArray(6, '\0'));
    out.append(static_cast<char>(offsetSize));
    out.append(static_cast<char>(referenceSize_));
    appendBigEndian(out, objects_.size(), 8);
    appendBigEndian(out, top, 8);
    appendBigEndian(out, tableOffset, 8);
    return out;
}

platform::PlistValue plistDict(std::initializer_list<std::pair<QString, platform::PlistValue>> members) {
    platform::PlistDictionary result;
    for (const auto& [key, value] : members) result.push_back(platform::PlistMember{key, value});
    return platform::PlistValue{std::move(result)};
}

QByteArray encodeBinaryPlist(const platform::PlistValue& value) {
    // Two-byte references reach object 65535, where the default of one byte would stop at 255.
    BinaryPlistBuilder builder(2);
    const auto top = builder.addValue(value);
    return builder.finish(top);
}

QByteArray encodeXmlPlist(const platform::PlistValue& value) {
    QByteArray out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n";
    appendXml(out, value);
    out += "\n</plist>\n";
    return out;
}

}  // namespace testsupport
