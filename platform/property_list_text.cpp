// The old-style text form: { key = value; }, ( item, item ), <hex data>
// and quoted or bare strings, with C comments. Every value in it is a
// string, dictionary, array or data. A file may also be a bare list of
// key = value; pairs without braces, as localised strings files are.

#include "platform/property_list_formats.h"

#include <QStringDecoder>

namespace platform::plist {

namespace {

// The slash counts as a bare character, so a comment is recognised only where a token may begin:
// a//b is one string of four characters, while a token starting with // is skipped as a comment
// before this test sees it.
bool isBareCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$' ||
           c == u'/' || c == u':' || c == u'.' || c == u'-';
}

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// A byte-order mark picks the encoding and is cut off; without one the bytes must be UTF-8.
std::optional<QString> decodeText(QByteArrayView data) {
    auto encoding = QStringConverter::Utf8;
    if (data.startsWith("\xFE\xFF")) {
        encoding = QStringConverter::Utf16BE;
        data = data.sliced(2);
    } else if (data.startsWith("\xFF\xFE")) {
        encoding = QStringConverter::Utf16LE;
        data = data.sliced(2);
    } else if (data.startsWith("\xEF\xBB\xBF")) {
        data = data.sliced(3);
    }
    // Stateless makes a sequence cut short at the end of the data an error instead of a remainder
    // kept for a next call.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    // decode() returns a lazy proxy, and the conversion to QString does the work, so hasError()
    // means something only after this line.
    QString text = decoder.decode(data);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// A recursive-descent reader with one cursor, position_, that moves only forward. Since position_,
// counter_ and failed_ are never reset, one object serves a single read() or readBody() call.
class TextReader {
public:
    bool limitPassed() const { return counter_.limitPassed(); }

    TextReader(const QString& text, const PlistLimits& limits) : text_(text), limits_(limits), counter_(limits) {}

    std::optional<PlistValue> read() {
        auto result = value(0);
        skipSpace();
        // failed_ needs its own test: an unclosed comment after the value moves position_ to the
        // end, so the position alone would look like a complete read.
        if (result && !failed_ && position_ == text_.size()) return result;
        return std::nullopt;
    }

    // The whole text as the body of one dictionary without braces. Text
    // with no member at all is no property list.
    std::optional<PlistValue> readBody() {
        // Counts the dictionary itself, which value() does for one in braces.
        if (!counter_.take()) return std::nullopt;
        auto result = members(0, /*closing=*/u'\0');
        if (!result || failed_ || result->dictionary()->empty()) return std::nullopt;
        return result;
    }

private:
    bool atEnd() const { return position_ >= text_.size(); }
    // The '\0' given at the end matches no delimiter, so callers can compare without testing
    // atEnd() first.
    char16_t peek() const { return atEnd() ? u'\0' : text_[position_].unicode(); }

    // Passes any mix of blanks and comments. A // comment runs up to a '\n', which the next round
    // takes as a blank; a lone '\r' does not end it.
    void skipSpace() {
        while (!atEnd()) {
            const char16_t c = peek();
            if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v') {
                ++position_;
            } else if (c == u'/' && position_ + 1 < text_.size() && text_[position_ + 1] == u'/') {
                while (!atEnd() && peek() != u'\n') ++position_;
            } else if (c == u'/' && position_ + 1 < text_.size() && text_[position_ + 1] == u'*') {
                const qsizetype end = text_.indexOf(QStringLiteral("*/"), position_ + 2);
                if (end < 0) {
                    failed_ = true;
                    position_ = text_.size();
                    return;
                }
                position_ = end + 2;
            } else {
                return;
            }
        }
    }

    std::optional<PlistValue> value(int depth) {
        skipSpace();
        // take() comes last, so a place with no value left to read is not counted against the
        // limit.
        if (failed_ || atEnd() || !counter_.take()) return std::nullopt;
        const char16_t c = peek();
        if (c == u'{') {
            // The outermost value has depth 0. With a maxDepth of 2, containers open at depths 0
            // and 1 and one at depth 2 is refused, though strings and data may still stand there.
            if (!counter_.enters(depth)) return std::nullopt;
            ++position_;
            return members(depth, u'}');
        }
        if (c == u'(') {
            if (!counter_.enters(depth)) return std::nullopt;
            ++position_;
            return items(depth);
        }
        if (c == u'<') return data();
        auto text = string();
        if (!text) return std::nullopt;
        return PlistValue{std::move(*text)};
    }

    // Members up to `closing`, or to the end of the text when it is '\0'.
    std::optional<PlistValue> members(int depth, char16_t closing) {
        DictionaryBuilder result;
        for (;;) {
            skipSpace();
            if (failed_) return std::nullopt;
            // The end is tested with atEnd(), not peek(), because a real NUL character in the text
            // would also compare equal to '\0'.
            if (closing == u'\0' ? atEnd() : peek() == closing) {
                if (!atEnd()) ++position_;
                return result.take();
            }
            // Keys count too, beside the values that value() counts: { a = b; } uses three.
            if (!counter_.take()) return std::nullopt;
            auto key = string();
            if (!key) return std::nullopt;
            skipSpace();
            if (peek() != u'=') return std::nullopt;
            ++position_;
            auto member = value(depth + 1);
            if (!member) return std::nullopt;
            skipSpace();
            // The semicolon is required after the last member as well.
            if (peek() != u';') return std::nullopt;
            ++position_;
            // For a = 1; b = 2; a = 3; the result holds a as 3, then b as 2.
            result.set(std::move(*key), std::move(*member));
        }
    }

    std::optional<PlistValue> items(int depth) {
        PlistArray result;
        skipSpace();
        // An empty list is settled first, as value() would refuse the parenthesis. For the same
        // reason (a,) is accepted but (,) is not.
        if (peek() == u')') {
            ++position_;
            return PlistValue{std::move(result)};
        }
        for (;;) {
            auto item = value(depth + 1);
            if (!item) return std::nullopt;
            result.push_back(std::move(*item));
            skipSpace();
            if (peek() == u')') {
                ++position_;
                return PlistValue{std::move(result)};
            }
            if (peek() != u',') return std::nullopt;
            ++position_;
            skipSpace();
            // A comma may close the list.
            if (peek() == u')') {
                ++position_;
                return PlistValue{std::move(result)};
            }
        }
    }

    // Blanks and comments may stand anywhere between digits, even inside a byte. <> gives empty
    // data.
    std::optional<PlistValue> data() {
        ++position_;
        QByteArray bytes;
        // The first digit of a byte waits here; -1 means none, since 0 is a valid digit. For 4f,
        // high is 4 and the byte becomes 4 * 16 + 15 = 79. A digit still waiting at the closing
        // sign is an odd count and refuses the data.
        int high = -1;
        for (;;) {
            skipSpace();
            if (failed_ || atEnd()) return std::nullopt;
            const char16_t c = peek();
            ++position_;
            if (c == u'>') {
                if (high >= 0) return std::nullopt;
                return PlistValue{std::move(bytes)};
            }
            const int nibble = hexValue(c);
            if (nibble < 0) return std::nullopt;
            if (high < 0) {
                high = nibble;
            } else {
                bytes.append(static_cast<char>((high << 4) | nibble));
                high = -1;
            }
        }
    }

    // Serves keys and values alike.
    std::optional<QString> string() {
        skipSpace();
        if (failed_ || atEnd()) return std::nullopt;
        const char16_t quote = peek();
        if (quote == u'"' || quote == u'\'') {
            ++position_;
            return quoted(quote);
        }
        const qsizetype start = position_;
        while (!atEnd() && isBareCharacter(peek())) ++position_;
        // An empty string has to be written with quotes.
        if (position_ == start) return std::nullopt;
        return text_.mid(start, position_ - start);
    }

    // Starts behind the opening quote. Only the same quote ends the string, so the other kind,
    // line breaks and comment signs are kept as text.
    std::optional<QString> quoted(char16_t quote) {
        QString result;
        for (;;) {
            if (atEnd()) return std::nullopt;
            const char16_t c = peek();
            ++position_;
            if (c == quote) return result;
            if (c != u'\\') {
                result.append(QChar(c));
                continue;
            }
            if (atEnd()) return std::nullopt;
            const char16_t escaped = peek();
            ++position_;
            switch (escaped) {
            case u'a': result.append(QChar(u'\a')); break;
            case u'b': result.append(QChar(u'\b')); break;
            case u'f': result.append(QChar(u'\f')); break;
            case u'n': result.append(QChar(u'\n')); break;
            case u'r': result.append(QChar(u'\r')); break;
            case u't': result.append(QChar(u'\t')); break;
            case u'v': result.append(QChar(u'\v')); break;
            // A fifth digit is ordinary text: \U00411 gives A and then 1. Characters above U+FFFF
            // take two escapes, one for each surrogate.
            case u'U': {
                // Up to four hex digits name one UTF-16 unit.
                char16_t unit = 0;
                int digits = 0;
                while (digits < 4 && !atEnd() && hexValue(peek()) >= 0) {
                    unit = static_cast<char16_t>((unit << 4) | hexValue(peek()));
                    ++position_;
                    ++digits;
                }
                if (digits == 0) return std::nullopt;
                result.append(QChar(unit));
                break;
            }
            default:
                if (escaped >= u'0' && escaped <= u'7') {
                    // Up to three octal digits: one byte, read as Latin-1.
                    int byte = escaped - u'0';
                    // Starts at 1 because the first digit is already in byte. \101 goes 1, 8, 65
                    // and gives A; \400 would be 256 and is refused below.
                    for (int digits = 1; digits < 3 && !atEnd() && peek() >= u'0' && peek() <= u'7'; ++digits) {
                        byte = byte * 8 + (peek() - u'0');
                        ++position_;
                    }
                    if (byte > 0xFF) return std::nullopt;
                    result.append(QChar(static_cast<char16_t>(byte)));
                } else {
                    // Any other character stands for itself, which is how quotes and backslashes
                    // are escaped.
                    result.append(QChar(escaped));
                }
            }
        }
    }

    // Held by reference, so the decoded text must outlive the reader.
    const QString& text_;
    const PlistLimits& limits_;
    ObjectCounter counter_;
    qsizetype position_ = 0;
    // Set by skipSpace(), which has no result to return, when a comment is never closed; it stays
    // set.
    bool failed_ = false;
};

}  // namespace

std::optional<PlistValue> parseOldStyle(QByteArrayView data, const PlistLimits& limits, bool& limitPassed) {
    const auto text = decodeText(data);
    if (!text) return std::nullopt;
    TextReader whole(*text, limits);
    // A bare list such as a = b; fails here, as read() takes a for the whole value and stops at
    // the equals sign.
    if (auto value = whole.read()) return value;
    // The second attempt needs a new reader, to start again at the first character with a fresh
    // count.
    TextReader body(*text, limits);
    auto value = body.readBody();
    // A limit met by either reading leaves the text unjudged.
    if (!value) limitPassed = limitPassed || whole.limitPassed() || body.limitPassed();
    return value;
}

}  // namespace platform::plist
