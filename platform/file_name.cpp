/*
 * Turns raw path bytes into QString and back, and derives the forms for display and URIs from that
 * pair. fileNameText takes its input one UTF-8 sequence at a time and falls back to a single
 * escaped byte where none fits; fileNameBytes reverses both cases. Functions that scan for escapes
 * step over surrogate pairs whole, because the low half of a pair can have the same value as an
 * escape. The display forms replace what they cannot show, so only undisplayed text may go back to
 * fileNameBytes to reach a file.
 */
#include "platform/file_name.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace platform {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// Starts at 0x80 because a byte below that is valid UTF-8 by itself and is never escaped.
bool isEscape(char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

// The length of the well-formed UTF-8 sequence at `at`, or 0: overlong
// forms, encoded surrogates and code points past U+10FFFF are not
// well-formed, so they are escaped byte by byte and come back unchanged.
std::size_t sequenceLength(std::string_view bytes, std::size_t at, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    std::size_t length = 0;
    // Bounds for the second byte only; later ones take the full 0x80 to 0xBF. E0 needs at least A0
    // (less would be overlong), ED at most 9F (more would be a surrogate), F0 at least 90, and F4
    // at most 8F (more would pass U+10FFFF).
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Checked before the loop reads on, so a sequence cut off by the end of the name is escaped,
    // not read past.
    if (at + length > bytes.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
        // Each step adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        code = (code << 6) | (next & 0x3F);
    }
    return length;
}

void appendUtf8(QByteArray& out, char32_t code) {
    if (code < 0x80) {
        out.append(static_cast<char>(code));
    } else if (code < 0x800) {
        out.append(static_cast<char>(0xC0 | (code >> 6)));
        out.append(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(static_cast<char>(0xE0 | (code >> 12)));
        out.append(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (code >> 18)));
        out.append(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

}  // namespace

QString fileNameText(std::string_view bytes) {
    QString text;
    // Enough for any input: no sequence yields more UTF-16 units than it has bytes.
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t code = 0;
        const std::size_t length = sequenceLength(bytes, at, code);
        if (length == 0) {
            // Only one byte is consumed, so decoding resumes right after it: E2 82 41 becomes DCE2
            // DC82 0041, and the "A" survives.
            text.append(QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[at]))));
            ++at;
            continue;
        }
        if (code >= 0x10000) {
            // U+1F600 gives offset 0xF600, hence the pair D83D DE00.
            const char32_t offset = code - 0x10000;
            text.append(QChar(static_cast<char16_t>(0xD800 + (offset >> 10))));
            text.append(QChar(static_cast<char16_t>(0xDC00 + (offset & 0x3FF))));
        } else {
            text.append(QChar(static_cast<char16_t>(code)));
        }
        at += length;
    }
    return text;
}

QByteArray fileNameBytes(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (isEscape(c)) {
            out.append(static_cast<char>(c - kEscapeBase));
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            appendUtf8(out, QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            // Skips the low half, which could otherwise be taken for an escape: U+10080 is D800
            // DC80, and its second unit would come out as byte 0x80.
            ++i;
        } else if (QChar::isSurrogate(c)) {
            // A lone surrogate that no decoding made: it names no byte, so
            // it is written as the replacement character.
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

bool hasEscapedBytes(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (isEscape(c)) return true;
    }
    return false;
}

QString displayFileName(const QString& text) {
    if (!hasEscapedBytes(text)) return text;
    QString shown = text;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char16_t c = shown[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < shown.size() && shown[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        // One unit replaces one unit, so the length and the loop's index stay valid.
        if (isEscape(c)) shown[i] = QChar(QChar::ReplacementCharacter);
    }
    return shown;
}

std::optional<QString> resolvedFileName(const QString& path) {
    char resolved[PATH_MAX];
    // realpath writes up to PATH_MAX bytes, terminator included, which sets the buffer's size.
    if (!::realpath(fileNameBytes(path).constData(), resolved)) return std::nullopt;
    return fileNameText(resolved);
}

bool isBidiFormatCharacter(char16_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

QString visibleFileName(const QString& text) {
    const QString shown = displayFileName(text);
    if (std::none_of(shown.cbegin(), shown.cend(), [](QChar c) { return isBidiFormatCharacter(c.unicode()); }))
        return shown;
    static constexpr char kLowerHex[] = "0123456789abcdef";
    QString visible;
    visible.reserve(shown.size() + 8);
    for (const QChar c : shown) {
        const char16_t code = c.unicode();
        // Testing single units is enough, since every character in the set lies below U+10000 and
        // none is a surrogate.
        if (!isBidiFormatCharacter(code)) {
            visible.append(c);
            continue;
        }
        visible.append(QLatin1String("\\u"));
        // Takes four bits at a time from the top, so U+202E ends in the digits 202e, with leading
        // zeros kept for U+061C.
        for (int shift = 12; shift >= 0; shift -= 4) visible.append(QLatin1Char(kLowerHex[(code >> shift) & 0xF]));
    }
    return visible;
}

QString fileUri(const QString& path) {
    // Percent-encoded output is pure ASCII, so fromLatin1 loses nothing; an escaped 0xFF becomes
    // %FF.
    return QStringLiteral("file://") + QString::fromLatin1(fileNameBytes(path).toPercentEncoding("/"));
}

QString environmentPath(const char* variable) {
    const char* value = std::getenv(variable);
    // The null check must come first: building a string_view from a null pointer is undefined.
    return value ? fileNameText(value) : QString();
}

}  // namespace platform
