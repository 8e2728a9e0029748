// The XML form: a <plist> element holding one value element. Qt's stream
// reader does the XML itself (it never fetches the DTD and caps entity
// expansion); this file checks the plist structure on top of it. As the
// system's own reader does, it passes over a byte-order mark and the blanks
// and line breaks before the first markup, and reads nothing after the
// top-level element, so that editors' and tools' padding is no damage.

#include "platform/property_list_formats.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string_view>
#include <utility>
#include <variant>

namespace platform::plist {

namespace {

bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// The value of an ASCII digit in `base` (10 or 16), or -1.
int digitValue(char16_t c, int base) {
    int value = -1;
    if (c >= u'0' && c <= u'9') {
        value = c - u'0';
    } else if (c >= u'a' && c <= u'f') {
        value = c - u'a' + 10;
    } else if (c >= u'A' && c <= u'F') {
        value = c - u'A' + 10;
    }
    return value < base ? value : -1;
}

std::optional<PlistValue> parseInteger(QStringView text) {
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        base = 16;
        text = text.mid(2);
    }
    if (text.isEmpty()) return std::nullopt;
    std::uint64_t magnitude = 0;
    for (const QChar c : text) {
        const int digit = digitValue(c.unicode(), base);
        if (digit < 0) return std::nullopt;
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - static_cast<unsigned>(digit)) / base)
            return std::nullopt;
        magnitude = magnitude * base + static_cast<unsigned>(digit);
    }
    constexpr auto signedMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (magnitude > signedMax + 1) return std::nullopt;
        return PlistValue{static_cast<std::int64_t>(0 - magnitude)};
    }
    if (magnitude > signedMax) return PlistValue{magnitude};
    return PlistValue{static_cast<std::int64_t>(magnitude)};
}

std::optional<PlistValue> parseReal(QStringView text) {
    const QString word = text.trimmed().toString().toLower();
    if (word == u"nan") return PlistValue{std::numeric_limits<double>::quiet_NaN()};
    if (word == u"inf" || word == u"+inf" || word == u"infinity" || word == u"+infinity")
        return PlistValue{std::numeric_limits<double>::infinity()};
    if (word == u"-inf" || word == u"-infinity") return PlistValue{-std::numeric_limits<double>::infinity()};
    bool ok = false;
    const double value = word.toLatin1().toDouble(&ok);
    if (!ok) return std::nullopt;
    return PlistValue{value};
}

std::optional<PlistValue> parseDate(QStringView text) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})Z$"));
    const auto match = pattern.match(text.trimmed().toString());
    if (!match.hasMatch()) return std::nullopt;
    const QDate date(match.capturedView(1).toInt(), match.capturedView(2).toInt(), match.capturedView(3).toInt());
    const QTime time(match.capturedView(4).toInt(), match.capturedView(5).toInt(), match.capturedView(6).toInt());
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return PlistValue{PlistDate{secondsSinceReference(QDateTime(date, time, Qt::UTC))}};
}

std::optional<PlistValue> parseData(QStringView text) {
    QByteArray compact;
    compact.reserve(text.size());
    for (const QChar c : text) {
        if (isSpace(c)) continue;
        if (c.unicode() >= 0x80) return std::nullopt;
        compact.append(static_cast<char>(c.unicode()));
    }
    auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return PlistValue{std::move(*decoded)};
}

class XmlReader {
public:
    bool limitPassed() const { return counter_.limitPassed(); }

    // `document` is bytes, whose XML declaration names their encoding, or
    // text already decoded.
    XmlReader(const std::variant<QByteArray, QString>& document, const PlistLimits& limits) : counter_(limits) {
        std::visit([this](const auto& markup) { xml_.addData(markup); }, document);
    }

    // The top-level element's value. What follows its end is not read.
    std::optional<PlistValue> read() {
        if (next() != QXmlStreamReader::StartElement) return std::nullopt;
        std::optional<PlistValue> result;
        if (xml_.name() == u"plist") {
            if (next() != QXmlStreamReader::StartElement) return std::nullopt;
            result = value(0);
            if (!result || next() != QXmlStreamReader::EndElement) return std::nullopt;
        } else {
            result = value(0);
        }
        return result;
    }

private:
    // The next token that matters: comments, processing instructions, the
    // document type and white space between elements are passed over.
    // Text anywhere else is a fault.
    QXmlStreamReader::TokenType next() {
        for (;;) {
            const auto token = xml_.readNext();
            switch (token) {
            case QXmlStreamReader::StartDocument:
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::ProcessingInstruction: continue;
            case QXmlStreamReader::Characters:
                if (xml_.isWhitespace()) continue;
                return QXmlStreamReader::Invalid;
            default: return xml_.hasError() ? QXmlStreamReader::Invalid : token;
            }
        }
    }

    // The text of the element just started; nested elements are a fault.
    std::optional<QString> text() {
        QString content = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml_.hasError()) return std::nullopt;
        return content;
    }

    // Reads the value whose start tag is the current token, up to and
    // including its end tag.
    std::optional<PlistValue> value(int depth) {
        if (!counter_.take()) return std::nullopt;
        const QStringView name = xml_.name();
        if (name == u"dict") return dictionary(depth);
        if (name == u"array") return array(depth);

        enum class Leaf { String, Integer, Real, Date, Data, True, False };
        static constexpr std::pair<std::u16string_view, Leaf> kLeaves[] = {
            {u"string", Leaf::String}, {u"integer", Leaf::Integer}, {u"real", Leaf::Real},   {u"date", Leaf::Date},
            {u"data", Leaf::Data},     {u"true", Leaf::True},       {u"false", Leaf::False},
        };
        const auto known = std::find_if(std::begin(kLeaves), std::end(kLeaves),
                                        [&](const auto& entry) { return name == QStringView(entry.first); });
        if (known == std::end(kLeaves)) return std::nullopt;
        const Leaf leaf = known->second;

        const auto content = text();
        if (!content) return std::nullopt;
        switch (leaf) {
        case Leaf::String: return PlistValue{*content};
        case Leaf::Integer: return parseInteger(*content);
        case Leaf::Real: return parseReal(*content);
        case Leaf::Date: return parseDate(*content);
        case Leaf::Data: return parseData(*content);
        case Leaf::True:
        case Leaf::False:
            if (!content->trimmed().isEmpty()) return std::nullopt;
            return PlistValue{leaf == Leaf::True};
        }
        return std::nullopt;
    }

    std::optional<PlistValue> dictionary(int depth) {
        if (!counter_.enters(depth)) return std::nullopt;
        DictionaryBuilder members;
        for (;;) {
            const auto token = next();
            if (token == QXmlStreamReader::EndElement) return members.take();
            if (token != QXmlStreamReader::StartElement || xml_.name() != u"key") return std::nullopt;
            auto key = text();
            if (!key || next() != QXmlStreamReader::StartElement) return std::nullopt;
            auto member = value(depth + 1);
            if (!member) return std::nullopt;
            members.set(std::move(*key), std::move(*member));
        }
    }

    std::optional<PlistValue> array(int depth) {
        if (!counter_.enters(depth)) return std::nullopt;
        PlistArray items;
        for (;;) {
            const auto token = next();
            if (token == QXmlStreamReader::EndElement) return PlistValue{std::move(items)};
            if (token != QXmlStreamReader::StartElement) return std::nullopt;
            auto item = value(depth + 1);
            if (!item) return std::nullopt;
            items.push_back(std::move(*item));
        }
    }

    QXmlStreamReader xml_;
    ObjectCounter counter_;
};

bool isBlankByte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The document from its first markup on: a byte-order mark and the blanks
// and line breaks after it left out. A UTF-16 or UTF-32 mark decodes the
// text here, and the mark then decides the encoding, not a declaration.
// None when something else comes before the first "<".
std::optional<std::variant<QByteArray, QString>> fromFirstMarkup(QByteArrayView data) {
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(data);
    if (marked && *marked != QStringConverter::Utf8) {
        QStringDecoder decoder(*marked);
        const QString text = decoder(data);
        if (decoder.hasError()) return std::nullopt;
        qsizetype start = 0;
        while (start < text.size() && isSpace(text[start])) ++start;
        if (start == text.size() || text[start] != u'<') return std::nullopt;
        return text.sliced(start);
    }
    if (data.startsWith("\xEF\xBB\xBF")) data = data.sliced(3);
    qsizetype start = 0;
    while (start < data.size() && isBlankByte(data[start])) ++start;
    if (start == data.size() || data[start] != '<') return std::nullopt;
    return data.sliced(start).toByteArray();
}

}  // namespace

std::optional<PlistValue> parseXml(QByteArrayView data, const PlistLimits& limits, bool& limitPassed) {
    const std::optional<std::variant<QByteArray, QString>> document = fromFirstMarkup(data);
    if (!document) return std::nullopt;
    XmlReader reader(*document, limits);
    auto value = reader.read();
    limitPassed = limitPassed || reader.limitPassed();
    return value;
}

}  // namespace platform::plist
