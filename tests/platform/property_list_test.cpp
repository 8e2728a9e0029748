/*
 * Checks that one property list parser yields equal value trees from XML, binary and old-style
 * text, and refuses damaged or oversized input. Small helpers build the expected trees, which are
 * either encoded and parsed back or compared with hand-written text. Faulty binaries are made by
 * patching a good file or by giving a builder raw object bytes. The same faults then seed a
 * repeatable mutation run, whose surviving trees are measured against the limits. The file tests
 * add what needs a real path: links, folders, pipes and the reason for a refusal.
 */
#include "platform/property_list.h"

#include "tests/support/plist_writer.h"
#include "tests/support/fixture_tree.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

using platform::parsePropertyList;
using platform::PlistArray;
using platform::PlistDate;
using platform::PlistDictionary;
using platform::PlistLimits;
using platform::PlistMember;
using platform::PlistUid;
using platform::PlistValue;
using testsupport::BinaryPlistBuilder;

PlistValue str(const char* text) { return PlistValue{QString::fromUtf8(text)}; }
// The parameter type picks the signed 64-bit alternative of the value. A number above that range,
// such as 2^64 - 1, has to be built from std::uint64_t instead.
PlistValue num(std::int64_t value) { return PlistValue{value}; }

// Members are appended in the order given and repeats are not merged, so list a key once: the
// parser keeps one member for a repeated key.
PlistValue dict(std::initializer_list<std::pair<const char*, PlistValue>> members) {
    PlistDictionary result;
    for (const auto& [key, value] : members) result.push_back(PlistMember{QString::fromUtf8(key), value});
    return PlistValue{std::move(result)};
}

PlistValue arr(std::initializer_list<PlistValue> items) { return PlistValue{PlistArray(items)}; }

// Arrays nested `levels` deep, the innermost empty.
PlistValue nestedArrays(int levels) {
    // This first array is level 1, so the loop adds levels - 1 wrappers: for 3 levels it runs
    // twice and gives an array in an array in an array.
    PlistValue value{PlistArray{}};
    for (int i = 1; i < levels; ++i) value = PlistValue{PlistArray{value}};
    return value;
}

QByteArray nestedXml(int levels) {
    // The plist wrapper is no container of its own: nestedXml(64) holds 64 arrays and has to pass
    // a depth limit of 64.
    return "<plist>" + QByteArray("<array>").repeated(levels) + QByteArray("</array>").repeated(levels) + "</plist>";
}

// A launch-agent-like tree with every value kind the readers know.
PlistValue sampleTree() {
    // A binary marker byte has four bits for a length, and 15 in them means that the length
    // follows as an integer object. This string and the 20 items below are both long enough to
    // need that second form.
    QString longText = QStringLiteral("a string longer than fifteen characters");
    PlistArray manyItems;
    for (int i = 0; i < 20; ++i) manyItems.push_back(num(i * 1000));
    // The date counts seconds from the start of 2001: 365 days of 86,400 seconds end at
    // 2002-01-01T00:00:00Z, the text in the XML sample. Its data text AAH+/w== is likewise base64
    // for the four bytes 00 01 FE FF of Blob.
    return dict({
        {"Label", str("com.example.agent")},
        {"ProgramArguments", arr({str("/usr/local/bin/agent"), str("--flag")})},
        {"RunAtLoad", PlistValue{true}},
        {"KeepAlive", PlistValue{false}},
        {"Nice", num(-5)},
        {"Big", PlistValue{std::uint64_t{18446744073709551615ULL}}},
        {"Ratio", PlistValue{0.25}},
        {"When", PlistValue{PlistDate{86400.0 * 365}}},
        {"Blob", PlistValue{QByteArray("\x00\x01\xfe\xff", 4)}},
        {"Name", str("Grüße ✓")},
        {"Long", PlistValue{longText}},
        {"Many", PlistValue{manyItems}},
        {"Empty", dict({})},
    });
}

// Written out by hand rather than by the test encoder, so that a mistake shared by encoder and
// parser would still show. It also has forms such as a comment, a CDATA section, a character
// reference and line breaks within the data. A change here needs the same change in sampleTree().
const char* kSampleXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <!-- written by hand -->
  <key>Label</key><string>com.example.agent</string>
  <key>ProgramArguments</key>
  <array><string>/usr/local/bin/agent</string><string><![CDATA[--flag]]></string></array>
  <key>RunAtLoad</key><true/>
  <key>KeepAlive</key><false/>
  <key>Nice</key><integer>-5</integer>
  <key>Big</key><integer>18446744073709551615</integer>
  <key>Ratio</key><real>0.25</real>
  <key>When</key><date>2002-01-01T00:00:00Z</date>
  <key>Blob</key><data>
    AAH+/w==
  </data>
  <key>Name</key><string>Grüße &#x2713;</string>
  <key>Long</key><string>a string longer than fifteen characters</string>
  <key>Many</key><array>MANY</array>
  <key>Empty</key><dict/>
</dict>
</plist>
)";

QByteArray sampleXml() {
    QByteArray many;
    for (int i = 0; i < 20; ++i) many += "<integer>" + QByteArray::number(i * 1000) + "</integer>";
    // The search is case-sensitive, so it hits the MANY placeholder and leaves the key Many alone.
    return QByteArray(kSampleXml).replace("MANY", many);
}

TEST(PropertyListTest, XmlBinaryAndWriterAgreeOnEveryKind) {
    const PlistValue expected = sampleTree();
    const auto fromXml = parsePropertyList(sampleXml());
    ASSERT_TRUE(fromXml);
    EXPECT_EQ(*fromXml, expected);

    // From here on the tree makes a round trip: encoded by the test support code, then read back
    // by the parser under test.
    const auto fromBinary = parsePropertyList(testsupport::encodeBinaryPlist(expected));
    ASSERT_TRUE(fromBinary);
    EXPECT_EQ(*fromBinary, expected);

    const auto fromWriter = parsePropertyList(testsupport::encodeXmlPlist(expected));
    ASSERT_TRUE(fromWriter);
    EXPECT_EQ(*fromWriter, expected);

    EXPECT_EQ(fromXml->stringValue(u"Label"), QStringLiteral("com.example.agent"));
    EXPECT_EQ(fromXml->value(u"Nice")->integer(), -5);
    EXPECT_FALSE(fromXml->value(u"Big")->integer()) << "above the signed range is no int64";
    EXPECT_EQ(std::get<PlistDate>(fromXml->value(u"When")->data).toDateTime(),
              QDateTime(QDate(2002, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(fromXml->value(u"Missing"), nullptr);
    EXPECT_FALSE(fromXml->stringValue(u"Nice")) << "a number is no string";
}

TEST(PropertyListTest, ReadsXmlNumbersAndRepeatedKeys) {
    // The value of b is the lowest signed 64-bit integer. Its magnitude, 2^63, is one more than
    // the highest signed value, so a reader that parsed the digits as signed and negated them
    // afterwards would fail here.
    const auto value = parsePropertyList(QByteArray(R"(<plist><dict>
        <key>a</key><integer>0x1F</integer>
        <key>b</key><integer>-9223372036854775808</integer>
        <key>c</key><real>-infinity</real>
        <key>d</key><real>1e3</real>
        <key>a</key><string>again</string>
        <key>u</key><string>&lt;&amp;&gt;</string>
    </dict></plist>)"));
    ASSERT_TRUE(value);
    // Six members are written, but the second a replaces the first, which leaves five.
    EXPECT_EQ(value->dictionary()->size(), 5u);
    EXPECT_EQ(value->stringValue(u"a"), QStringLiteral("again")) << "the last value of a repeated key counts";
    EXPECT_EQ(value->value(u"b")->integer(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(std::get<double>(value->value(u"c")->data), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(std::get<double>(value->value(u"d")->data), 1000.0);
    EXPECT_EQ(value->stringValue(u"u"), QStringLiteral("<&>"));

    const auto bare = parsePropertyList(QByteArray("<array><integer>7</integer></array>"));
    ASSERT_TRUE(bare) << "a value without the plist wrapper";
    EXPECT_EQ(*bare, arr({num(7)}));
}

TEST(PropertyListTest, BinarySharesObjectsAndReadsUids) {
    // Writers store an equal string once and refer to it from every place.
    BinaryPlistBuilder builder;
    // add() returns the object's index, which containers store as a reference. This one string is
    // referred to three times and has to come out as three equal values.
    const auto shared = builder.add(BinaryPlistBuilder::string(QStringLiteral("same")));
    // In a UID marker the low four bits are the byte count less one: 0x81 announces two bytes, 01
    // 02, read high byte first as 0x0102. Integer markers differ, as their low bits are a power of
    // two.
    const auto uid = builder.add(QByteArray("\x81\x01\x02", 3));
    const auto top = builder.add(builder.array({shared, shared, uid, shared}));
    const auto value = parsePropertyList(builder.finish(top));
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, arr({str("same"), str("same"), PlistValue{PlistUid{0x0102}}, str("same")}));
}

TEST(PropertyListTest, ReadsOldStyleTextAndStringsFiles) {
    // The raw string hands the backslashes to the parser as they stand. \U2713 is a hexadecimal
    // code unit, the tick, and \101 is octal for 65, the letter A. The blank within <0fbd 77> only
    // separates digits, so the token is the three bytes 0F BD 77.
    const auto agent = parsePropertyList(QByteArray(R"(// an old agent
{
    Label = "com.example.old";
    ProgramArguments = ( /usr/bin/true, "-x", );   /* trailing comma */
    Token = <0fbd 77>;
    Escaped = "tab\there \"quoted\" \U2713 \101";
    Nested = { Empty = (); };
})"));
    ASSERT_TRUE(agent);
    EXPECT_EQ(*agent, dict({
                          {"Label", str("com.example.old")},
                          {"ProgramArguments", arr({str("/usr/bin/true"), str("-x")})},
                          {"Token", PlistValue{QByteArray("\x0f\xbd\x77", 3)}},
                          {"Escaped", str("tab\there \"quoted\" ✓ A")},
                          {"Nested", dict({{"Empty", arr({})}})},
                      }));

    // Localised strings files are often UTF-16 with a byte-order mark.
    const QString strings =
        QStringLiteral("\"CFBundleName\" = \"Beispiel\";\nCFBundleDisplayName = \"Beispiel App\";\n");
    QByteArray utf16("\xFF\xFE", 2);
    // size() counts 16-bit units, hence the doubling for bytes. The units are copied in the
    // machine's own byte order, which agrees with the FF FE mark on a little-endian machine.
    utf16.append(reinterpret_cast<const char*>(strings.utf16()), strings.size() * 2);
    const auto localized = parsePropertyList(utf16);
    ASSERT_TRUE(localized);
    // The text has no braces around it, yet the result is a dictionary: a strings file is a bare
    // run of members. The second key also shows that quotes are optional there.
    EXPECT_EQ(*localized, dict({{"CFBundleName", str("Beispiel")}, {"CFBundleDisplayName", str("Beispiel App")}}));
}

TEST(PropertyListTest, DepthLimitHoldsInEveryForm) {
    const PlistLimits limits;
    // The counts below are written for this default. If the limit changes, the 64 and 65 in each
    // pair must change with it.
    ASSERT_EQ(limits.maxDepth, 64);
    EXPECT_TRUE(parsePropertyList(nestedXml(64)));
    EXPECT_FALSE(parsePropertyList(nestedXml(65)));
    EXPECT_TRUE(parsePropertyList(testsupport::encodeBinaryPlist(nestedArrays(64))));
    // One level more than the accepted case and otherwise the same, so the depth is what gets it
    // refused.
    EXPECT_FALSE(parsePropertyList(testsupport::encodeBinaryPlist(nestedArrays(65))));
    EXPECT_TRUE(parsePropertyList(QByteArray("(").repeated(64) + QByteArray(")").repeated(64)));
    EXPECT_FALSE(parsePropertyList(QByteArray("(").repeated(65) + QByteArray(")").repeated(65)));
    // Far past the limit: refused without exhausting the stack.
    EXPECT_FALSE(parsePropertyList(QByteArray("(").repeated(200000)));
    EXPECT_FALSE(parsePropertyList(nestedXml(100000)));
}

TEST(PropertyListTest, SharedReferencesCannotMultiplyPastTheObjectLimit) {
    // Each level is an array holding the level below twice: 40 levels make
    // a file of a few hundred bytes that would expand to 2^40 values.
    BinaryPlistBuilder builder;
    // Each pass refers twice to the object made in the pass before. The file stores 41 objects in
    // all, but following every reference would visit 2^40 strings, so the limit has to count
    // values as they are expanded and not objects as they are stored.
    auto below = builder.add(BinaryPlistBuilder::string(QStringLiteral("x")));
    for (int level = 0; level < 40; ++level) below = builder.add(builder.array({below, below}));
    const QByteArray bomb = builder.finish(below);
    ASSERT_LT(bomb.size(), 1024);
    EXPECT_FALSE(parsePropertyList(bomb));

    // The parentheses ask for 200 copies of one value. The limit counts each place in the tree:
    // 200 items and the array around them make 201, so 200 refuses and 201 accepts.
    PlistArray items(200, str("item"));
    const QByteArray list = testsupport::encodeBinaryPlist(PlistValue{items});
    PlistLimits tight;
    tight.maxObjects = 200;
    EXPECT_FALSE(parsePropertyList(list, tight)) << "201 values with the array itself";
    tight.maxObjects = 201;
    EXPECT_TRUE(parsePropertyList(list, tight));

    // maxObjects is still at the accepted 201, so the byte limit, one short of the file's size, is
    // the only thing that changed.
    tight.maxBytes = list.size() - 1;
    EXPECT_FALSE(parsePropertyList(list, tight));
}

// Binary fixtures damaged in one place each.
struct BinaryFault {
    const char* name;
    QByteArray bytes;
};

QByteArray withByte(QByteArray bytes, qsizetype position, char value) {
    // A negative position counts from the end, so -26 is the byte at size - 26. The array is taken
    // by value, so the caller's good fixture stays whole for the next fault.
    bytes[position < 0 ? bytes.size() + position : position] = value;
    return bytes;
}

// Overwrites the 8-byte trailer field at `fieldFromEnd` bytes before the end.
QByteArray withTrailerField(QByteArray bytes, int fieldFromEnd, std::uint64_t value) {
    // Trailer fields are big-endian: i = 0 shifts by 56 and writes the highest byte, i = 7 shifts
    // by 0 and writes the lowest. The value 99 becomes seven zero bytes and 0x63.
    for (int i = 0; i < 8; ++i)
        bytes[bytes.size() - fieldFromEnd + i] = static_cast<char>((value >> (8 * (7 - i))) & 0xFF);
    return bytes;
}

std::vector<BinaryFault> binaryFaults() {
    // A file ends in a 32-byte trailer. Counted from the end, the offset size is the byte at 26
    // and the reference size the one at 25, followed by three 8-byte fields: object count at 24,
    // top object at 16 and table offset at 8. The patches below use these distances.
    const QByteArray good = testsupport::encodeBinaryPlist(dict({{"Label", str("com.example.a")}, {"N", num(3)}}));
    std::vector<BinaryFault> faults;
    faults.push_back({"header only", QByteArray("bplist00")});
    // The file starts with the eight bytes bplist00, so index 7 is the last digit of the version
    // and the result starts with bplist01.
    faults.push_back({"another version", withByte(good, 7, '1')});
    faults.push_back({"last byte cut", good.chopped(1)});
    faults.push_back({"cut in half", good.left(good.size() / 2)});
    faults.push_back({"offset size 0", withByte(good, -26, 0)});
    faults.push_back({"reference size 9", withByte(good, -25, 9)});
    faults.push_back({"top object past the count", withTrailerField(good, 16, 99)});
    // A count of 2^64 - 1 wraps around once it is added to the table's offset, so a bounds check
    // made on the sum alone would let it pass.
    faults.push_back({"object count overflows the table", withTrailerField(good, 24, ~std::uint64_t{0})});
    // The offset is 2^64 - 5, so adding a table length of 5 or more wraps past zero and gives a
    // small end position.
    faults.push_back({"table offset past the end", withTrailerField(good, 8, ~std::uint64_t{0} - 4)});
    // Objects and their table come after the eight header bytes, so 3 can never be a table offset.
    faults.push_back({"table offset inside the header", withTrailerField(good, 8, 3)});

    {
        // The first offset points into the offset table itself.
        BinaryPlistBuilder builder;
        const auto top = builder.add(BinaryPlistBuilder::string(QStringLiteral("abc")));
        QByteArray single = builder.finish(top, 1);
        // With one object and one-byte offsets, the table is the single byte just before the
        // 32-byte trailer, at size - 33. Eight header bytes and four for the string put it at 12,
        // and storing 12 there makes the object's offset point at its own table entry. The
        // position has to fit in one byte.
        single[single.size() - 33] = static_cast<char>(single.size() - 33);
        faults.push_back({"offset into the table", single});
    }
    {
        BinaryPlistBuilder builder;
        // The array is the only object, index 0, so reference 7 lies past the object count.
        const auto top = builder.add(builder.array({7}));
        faults.push_back({"reference to no object", builder.finish(top)});
    }
    {
        BinaryPlistBuilder builder;
        // reserve() gives the index before the object has bytes, which is what lets the array name
        // itself as its item.
        const auto top = builder.reserve();
        builder.set(top, builder.array({top}));
        faults.push_back({"array holding itself", builder.finish(top)});
    }
    {
        BinaryPlistBuilder builder;
        // The loop takes two steps, dictionary to array and back, so comparing a container only
        // with its direct items would not find it.
        const auto outer = builder.reserve();
        const auto key = builder.add(BinaryPlistBuilder::string(QStringLiteral("back")));
        const auto inner = builder.add(builder.array({outer}));
        builder.set(outer, builder.dictionary({key}, {inner}));
        faults.push_back({"cycle through a dictionary", builder.finish(outer)});
    }
    {
        BinaryPlistBuilder builder;
        const auto key = builder.add(BinaryPlistBuilder::integer(1));
        const auto value = builder.add(BinaryPlistBuilder::string(QStringLiteral("v")));
        faults.push_back({"number as a key", builder.finish(builder.add(builder.dictionary({key}, {value})))});
    }
    {
        BinaryPlistBuilder builder;
        // Marker 0x5F says a length object follows, and 10 F0 is the one-byte integer 240, while
        // only three characters are there. The literal is split because a, b and c are hexadecimal
        // digits and would be read into the \xF0 escape.
        faults.push_back({"string longer than the data", builder.finish(builder.add(QByteArray("\x5F\x10\xF0"
                                                                                               "abc",
                                                                                               6)))});
    }
    {
        BinaryPlistBuilder builder;
        // The byte after 0x5F has to start an integer. Here it is 0x50, the marker of an empty
        // ASCII string, so there is no length to read.
        faults.push_back({"extended length without an integer", builder.finish(builder.add(QByteArray("\x5F\x50"
                                                                                                      "ab",
                                                                                                      4)))});
    }
    {
        BinaryPlistBuilder builder;
        // 0x52 announces two ASCII characters, and 0xE9 is above the 7-bit range. Accepting it
        // would mean choosing an encoding that the format does not name.
        faults.push_back({"non-ASCII byte in an ASCII string", builder.finish(builder.add(QByteArray("\x52"
                                                                                                     "a\xE9",
                                                                                                     3)))});
    }
    {
        BinaryPlistBuilder builder;
        faults.push_back({"null", builder.finish(builder.add(QByteArray(1, '\0')))});
    }
    {
        BinaryPlistBuilder builder;
        const auto item = builder.add(BinaryPlistBuilder::integer(1));
        // 0xC1 is a set of one member, followed by a one-byte reference to the integer. The
        // reference itself is valid, so the refusal is about the kind of object.
        faults.push_back(
            {"set", builder.finish(builder.add(QByteArray("\xC1", 1) + QByteArray(1, static_cast<char>(item))))});
    }
    {
        BinaryPlistBuilder builder;
        // The low four bits are a power of two, so 0x14 announces 2^4 = 16 bytes. The high eight
        // bytes hold 1 and the low eight hold 0, which makes 2^64, one more than std::uint64_t can
        // hold.
        QByteArray huge("\x14", 1);
        huge += QByteArray("\x00\x00\x00\x00\x00\x00\x00\x01", 8) + QByteArray(8, '\0');
        faults.push_back({"integer beyond 64 bits", builder.finish(builder.add(huge))});
    }
    {
        BinaryPlistBuilder builder;
        // A real's width is a power of two as well: 0x22 is four bytes and 0x23 eight. The 0x21
        // here matches neither.
        faults.push_back({"real of three bytes", builder.finish(builder.add(QByteArray("\x21\x00\x00\x00", 4)))});
    }
    {
        // A container count beyond what is left of the object area.
        BinaryPlistBuilder builder;
        // 0xAF takes its count from the 8-byte integer after it, 2^63 - 1. Multiplying that by a
        // reference size or adding it to a position can overflow, so a reader has to compare it
        // with the bytes left over instead.
        faults.push_back({"array count past the end",
                          builder.finish(builder.add(QByteArray("\xAF\x13\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10)))});
    }
    return faults;
}

TEST(PropertyListTest, RefusesDamagedBinaryFiles) {
    const QByteArray good = testsupport::encodeBinaryPlist(dict({{"Label", str("com.example.a")}, {"N", num(3)}}));
    // Were the good fixture refused, the patched copies in the loop below would be refused as well
    // and prove nothing about their own damage.
    ASSERT_TRUE(parsePropertyList(good)) << "the undamaged fixture reads";
    for (const auto& fault : binaryFaults()) EXPECT_FALSE(parsePropertyList(fault.bytes)) << fault.name;
}

TEST(PropertyListTest, RefusesDamagedText) {
    // Each entry has a fault of its own. The two long integers lie one step outside the range:
    // 2^64 is one above the highest unsigned value, and -9223372036854775809 one below the lowest
    // signed one. <0fb> has an odd number of digits, and { a = b } lacks the semicolon that
    // old-style text needs even after the last member.
    const char* faults[] = {
        "",
        "   ",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><key>a</key><string>x</string>stray</dict></plist>",
        "<plist><dict><string>no key</string></dict></plist>",
        "<plist><dict><key>a</key><string>x</string></dict>",
        "<plist><unknown/></plist>",
        "<plist><key>a</key></plist>",
        "<plist><integer>12a</integer></plist>",
        "<plist><integer>18446744073709551616</integer></plist>",
        "<plist><integer>-9223372036854775809</integer></plist>",
        "<plist><integer></integer></plist>",
        "<plist><real>one</real></plist>",
        "<plist><date>2024-02-30T00:00:00Z</date></plist>",
        "<plist><date>yesterday</date></plist>",
        "<plist><data>!!!</data></plist>",
        "<plist><true>yes</true></plist>",
        "<plist><string>a<b/></string></plist>",
        "<plist><string>a</string><string>b</string></plist>",
        "<plist/>",
        "{ a = \"unterminated; }",
        "{ a = b }",
        "{ a = b; /* open comment }",
        "( a b )",
        "<0fb>",
        "<0fzz>",
        "{ a = b; } trailing",
    };
    for (const char* text : faults) EXPECT_FALSE(parsePropertyList(QByteArray(text))) << text;
}

TEST(PropertyListTest, ReadsXmlAsTheSystemDoesBeforeAndAfterTheTopLevelElement) {
    const QByteArray declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
    const QByteArray doctype =
        R"(<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">)";
    const QByteArray plist = R"(<plist version="1.0"><dict><key>a</key><string>b</string></dict></plist>)";
    const QByteArray document = declaration + '\n' + doctype + '\n' + plist;
    const QByteArray mark = "\xEF\xBB\xBF";
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // The encoder writes its byte-order mark ahead of the first text it is given, so the line
    // break lands between the mark and the declaration. The declaration's encoding name is changed
    // too, so that it agrees with the bytes.
    const QByteArray wide = utf16(QStringLiteral("\r\n") + QString::fromUtf8(document).replace(
                                                                 QStringLiteral("UTF-8"), QStringLiteral("UTF-16")));
    // The accepted cases allow white space ahead of the markup and ignore what follows </plist>,
    // even a second list. That leniency ends inside the element: cutting 8 bytes removes exactly
    // </plist> and is refused although the dictionary is complete, and so is a second value within
    // the wrapper.
    const struct {
        const char* what;
        QByteArray data;
        bool read;
    } cases[] = {
        {"a line break before the declaration", '\n' + document, true},
        {"blanks and tabs before the declaration", " \t  " + document, true},
        {"a byte-order mark and CRLF before the declaration", mark + "\r\n" + document, true},
        {"a line break before the document type", "\r\n" + doctype + plist, true},
        {"a byte-order mark and blanks before <plist>", mark + "  " + plist, true},
        {"UTF-16 with its mark and CRLF", wide, true},
        {"text after </plist>", document + "\nwritten by hand", true},
        {"NUL padding after </plist>", document + QByteArray(512, '\0'), true},
        {"a second <plist>", document + "<plist><array/></plist>", true},
        {"cut inside the list", document.left(document.size() - 20), false},
        {"cut before </plist>", document.left(document.size() - 8), false},
        {"text before the first markup", "plist " + document, false},
        {"a blank before the byte-order mark", ' ' + mark + document, false},
        {"a second value inside <plist>", declaration + "<plist><true/><false/></plist>trailing", false},
    };
    // One tree serves all the accepted cases, so text that is ignored must not leak into the
    // value.
    const PlistValue expected = dict({{"a", str("b")}});
    for (const auto& c : cases) {
        const std::optional<PlistValue> value = parsePropertyList(c.data);
        EXPECT_EQ(value.has_value(), c.read) << c.what;
        if (value) {
            EXPECT_EQ(*value, expected) << c.what;
        }
    }
}

TEST(PropertyListTest, XmlNeverReadsExternalEntities) {
    QTemporaryDir dir;
    // The file really exists, so a reader that followed the entity would have text to return. The
    // check below accepts a refusal or a string without that text.
    testsupport::writeFile(dir.filePath(QStringLiteral("secret")), "the secret text");
    const QByteArray xml = "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x SYSTEM \"file://" +
                           dir.filePath(QStringLiteral("secret")).toUtf8() + "\">]><plist><string>&x;</string></plist>";
    const auto value = parsePropertyList(xml);
    EXPECT_FALSE(value && value->string() && value->string()->contains(QStringLiteral("secret")));
    // A billion-laughs entity stays bounded.
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\">";
    // Each entity repeats the one before it ten times: a is 10 characters, b is 100, and j, the
    // tenth letter, would be 10^10.
    for (int i = 1; i < 10; ++i)
        laughs += "<!ENTITY " + QByteArray(1, static_cast<char>('a' + i)) + " \"" +
                  ("&" + QByteArray(1, static_cast<char>('a' + i - 1)) + ";").repeated(10) + "\">";
    laughs += "]><plist><string>&j;</string></plist>";
    const auto expanded = parsePropertyList(laughs);
    // Refusing the document and returning a shortened string both pass. What fails is a string of
    // a million characters or more.
    EXPECT_FALSE(expanded && expanded->string() && expanded->string()->size() >= 1000000);
}

TEST(PropertyListTest, ReadsOnlyBoundedRegularFiles) {
    QTemporaryDir dir;
    const QString agent = dir.filePath(QStringLiteral("agent.plist"));
    testsupport::writeFile(agent, testsupport::encodeBinaryPlist(dict({{"Label", str("x")}})));
    const auto read = platform::readPropertyListFile(agent);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->stringValue(u"Label"), QStringLiteral("x"));

    // The rule about regular files applies to what the link leads to, so a link to a good file is
    // read.
    testsupport::makeSymlink(agent, dir.filePath(QStringLiteral("link.plist")));
    EXPECT_TRUE(platform::readPropertyListFile(dir.filePath(QStringLiteral("link.plist"))));

    PlistLimits small;
    // A binary list has an 8-byte header and a 32-byte trailer, so the file is well above 10 bytes
    // whatever it holds.
    small.maxBytes = 10;
    EXPECT_FALSE(platform::readPropertyListFile(agent, small));
    EXPECT_FALSE(platform::readPropertyListFile(dir.filePath(QStringLiteral("missing.plist"))));
    EXPECT_FALSE(platform::readPropertyListFile(dir.path())) << "a folder";

    // A pipe where a file belongs would block a plain read for ever.
    const QString pipe = dir.filePath(QStringLiteral("pipe.plist"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_FALSE(platform::readPropertyListFile(pipe));
}

TEST(PropertyListTest, SaysWhyAFileWasRefused) {
    using platform::PlistRefusal;
    QTemporaryDir dir;
    const auto why = [](const QString& path, const PlistLimits& limits = {}) {
        const platform::PlistRead read = platform::inspectPropertyListFile(path, limits);
        // EXPECT is needed here because the lambda returns a value, and gtest's ASSERT macros only
        // work where the function returns void. The path in the message tells which call failed.
        EXPECT_FALSE(read.value) << path.toStdString();
        return read.refusal;
    };
    // Returns the path it wrote, so that a call can be passed straight to why(). The name must be
    // ASCII or Latin-1.
    const auto file = [&dir](const char* name, const QByteArray& contents) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        testsupport::writeFile(path, contents);
        return path;
    };
    EXPECT_EQ(why(file("broken.plist", "{ a = ; }")), PlistRefusal::malformed);
    EXPECT_EQ(why(file("cut.plist", "<plist><dict><key>a")), PlistRefusal::malformed);
    // An empty file can be opened and read, so its fault lies in the contents and it does not
    // count as unreadable.
    EXPECT_EQ(why(file("empty.plist", "")), PlistRefusal::malformed);
    // The leading bplist00 marks the file as binary, but its 15 bytes are too few to hold a
    // trailer.
    EXPECT_EQ(why(file("binary.plist", "bplist00garbage")), PlistRefusal::malformed);
    // The same excess depth in XML, old-style text and binary must give the same reason, apart
    // from malformed, although the nesting itself is well formed.
    EXPECT_EQ(why(file("deep.plist", nestedXml(65))), PlistRefusal::overLimit);
    EXPECT_EQ(why(file("deep.text", QByteArray("(").repeated(65) + QByteArray(")").repeated(65))),
              PlistRefusal::overLimit);
    EXPECT_EQ(why(file("deep.bin", testsupport::encodeBinaryPlist(nestedArrays(65)))), PlistRefusal::overLimit);
    PlistLimits few;
    // The list below has five values, the array and its four items, against a limit of three.
    few.maxObjects = 3;
    EXPECT_EQ(why(file("many.plist", "(a, b, c, d)"), few), PlistRefusal::overLimit);
    PlistLimits small;
    // The text (a, b) is six bytes long and well formed, so its size alone decides the reason.
    small.maxBytes = 4;
    EXPECT_EQ(why(file("large.plist", "(a, b)"), small), PlistRefusal::overLimit);
    EXPECT_EQ(why(dir.filePath(QStringLiteral("missing.plist"))), PlistRefusal::unreadable);
    EXPECT_EQ(why(dir.path()), PlistRefusal::notRegularFile);
    const QString pipe = dir.filePath(QStringLiteral("pipe.plist"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(why(pipe), PlistRefusal::notRegularFile);
    EXPECT_EQ(platform::rawValue(PlistRefusal::overLimit), QStringLiteral("over a limit"));
}

// Counts values and the deepest container nesting of a tree.
void measureTree(const PlistValue& value, int depth, qsizetype& count, int& deepest) {
    // The value itself counts, container or not, while dictionary keys do not. For (a, (b)) the
    // calls add up to four values and a depth of two. Both totals only grow, so the caller has to
    // start them at zero.
    ++count;
    if (const auto* items = value.array()) {
        // depth is the number of containers around this value, so the container adds itself. Doing
        // so before visiting the items makes an empty container count as a level too.
        deepest = std::max(deepest, depth + 1);
        for (const auto& item : *items) measureTree(item, depth + 1, count, deepest);
    } else if (const auto* members = value.dictionary()) {
        deepest = std::max(deepest, depth + 1);
        for (const auto& member : *members) measureTree(member.value, depth + 1, count, deepest);
    }
}

// A fixed-seed generator, so every run mutates the same way.
class Mutator {
public:
    // The seed must not be zero: shifts and exclusive-ors of zero stay zero, and next() would
    // return 0 for ever.
    explicit Mutator(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    qsizetype below(qsizetype bound) {
        // A bound of zero or less gives 0 without drawing a number, which also avoids a division
        // by zero. Otherwise the result is from 0 to bound - 1.
        return bound <= 0 ? 0 : static_cast<qsizetype>(next() % static_cast<std::uint64_t>(bound));
    }

    QByteArray mutate(QByteArray bytes) {
        // One to four edits, so a damaged file often stays close enough to its seed to get past
        // the first checks.
        const int edits = 1 + static_cast<int>(below(4));
        // A cut at position 0 empties the array. The loop then has to stop, because below(0)
        // returns 0 and that index would no longer exist.
        for (int edit = 0; edit < edits && !bytes.isEmpty(); ++edit) {
            const qsizetype at = below(bytes.size());
            switch (below(6)) {
            case 0: bytes[at] = static_cast<char>(bytes[at] ^ (1 << below(8))); break;
            case 1: bytes[at] = static_cast<char>(next()); break;
            // All bits set or none: extremes that a random byte seldom hits, and that turn sizes,
            // counts and offsets into their highest or lowest values.
            case 2: bytes[at] = static_cast<char>(below(2) ? 0xFF : 0x00); break;
            case 3: bytes.truncate(at); break;
            case 4: bytes.insert(at, QByteArray(1 + below(8), static_cast<char>(next()))); break;
            case 5: {
                // The bound is at most the number of bytes from at to the end, so adding 1 gives a
                // length from 1 to 32 that never runs past the end. mid() makes its own copy
                // before insert() shifts the bytes.
                const qsizetype length = below(std::min<qsizetype>(32, bytes.size() - at)) + 1;
                bytes.insert(below(bytes.size()), bytes.mid(at, length));
                break;
            }
            }
        }
        return bytes;
    }

private:
    std::uint64_t state_;
};

TEST(PropertyListTest, MutatedFixturesNeverCrashAndStayWithinLimits) {
    std::vector<QByteArray> seeds = {
        testsupport::encodeBinaryPlist(sampleTree()),
        testsupport::encodeBinaryPlist(nestedArrays(10)),
        sampleXml(),
        QByteArray("{ Label = x; Args = ( a, \"b\", <00ff> ); Sub = { k = v; }; }"),
    };
    // The 23 damaged files join the four good ones, so further edits start from input that already
    // reaches the less common refusals.
    for (const auto& fault : binaryFaults()) seeds.push_back(fault.bytes);

    PlistLimits limits;
    // Far below the defaults' depth of 64, yet above the 10 levels of the nested seed. That seed
    // fits as it stands, while copied or altered bytes can push a tree towards the limit.
    limits.maxObjects = 5000;
    limits.maxDepth = 16;
    Mutator mutator(0x9E3779B97F4A7C15ULL);
    int parsed = 0;
    for (int round = 0; round < 30000; ++round) {
        // The seeds take turns: with 27 of them, 30,000 rounds give each one at least 1,111
        // mutations. mutate() works on a copy, so damage does not build up from round to round.
        const QByteArray& seed = seeds[static_cast<std::size_t>(round) % seeds.size()];
        const auto value = parsePropertyList(mutator.mutate(seed), limits);
        // A refusal is a proper outcome for damaged input. Only trees that were returned are
        // measured.
        if (!value) continue;
        ++parsed;
        qsizetype count = 0;
        int deepest = 0;
        measureTree(*value, 0, count, deepest);
        // The walk counts values as the caller sees them, with shared objects counted at each
        // place, and so checks the parser's own accounting from outside. The fixed seed makes the
        // printed round enough to reach the same input again.
        ASSERT_LE(count, limits.maxObjects) << "round " << round;
        ASSERT_LE(deepest, limits.maxDepth) << "round " << round;
    }
    // Some mutations (a changed letter in a string) still read: the test
    // exercises the success paths too, not only the first check.
    EXPECT_GT(parsed, 0);
}

}  // namespace
