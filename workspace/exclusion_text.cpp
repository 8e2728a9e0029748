#include "workspace/exclusion_text.h"

#include "services/code_point_order.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ExclusionText {

namespace {

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

char16_t hexDigit(unsigned value) { return value < 10 ? char16_t(u'0' + value) : char16_t(u'a' + value - 10); }

// A character that JSON escapes (a quote, a backslash, a control
// character), or one from the surrogates up, where UTF-16 order stops being
// code-point order.
bool isSpecial(char16_t unit) { return unit < 0x20 || unit >= 0xD800 || unit == u'"' || unit == u'\\'; }

// The first special character from `at` on, or `end`. Eight characters a
// step where the processor can: finding the ends of a long list's entries
// is most of the cost of reading it.
const char16_t* firstSpecial(const char16_t* at, const char16_t* const end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi16(u'"');
    const __m128i backslash = _mm_set1_epi16(u'\\');
    const __m128i space = _mm_set1_epi16(0x20);
    const __m128i plain = _mm_set1_epi16(static_cast<short>(0xD800 - 0x20 - 1));
    for (; end - at >= 8; at += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        // From U+0020 to U+D7FF: the unit less U+0020, and less as much again
        // as that span holds, saturates at zero.
        const __m128i outside = _mm_subs_epu16(_mm_sub_epi16(units, space), plain);
        const __m128i special = _mm_or_si128(_mm_cmpeq_epi16(units, quote), _mm_cmpeq_epi16(units, backslash));
        const int mask = _mm_movemask_epi8(
            _mm_or_si128(special, _mm_andnot_si128(_mm_cmpeq_epi16(outside, _mm_setzero_si128()), _mm_set1_epi16(-1))));
        if (mask != 0) return at + std::countr_zero(unsigned(mask)) / 2;
    }
#endif
    while (at < end && !isSpecial(*at)) ++at;
    return at;
}

bool isVerbatim(QStringView text) {
    const char16_t* const end = text.utf16() + text.size();
    return firstSpecial(text.utf16(), end) == end;
}

// The order of two texts without special characters, UTF-16 order being
// code-point order there: -1, 0 or 1.
int comparePlain(QStringView lhs, QStringView rhs) {
    const char16_t* left = lhs.utf16();
    const char16_t* right = rhs.utf16();
    const qsizetype common = std::min(lhs.size(), rhs.size());
    qsizetype at = 0;
#if defined(__SSE2__)
    for (; common - at >= 8; at += 8) {
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left + at));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(right + at));
        const int equal = _mm_movemask_epi8(_mm_cmpeq_epi16(l, r));
        if (equal != 0xFFFF) {
            at += std::countr_zero(unsigned(~equal)) / 2;
            return left[at] < right[at] ? -1 : 1;
        }
    }
#endif
    for (; at < common; ++at) {
        if (left[at] != right[at]) return left[at] < right[at] ? -1 : 1;
    }
    return lhs.size() == rhs.size() ? 0 : lhs.size() < rhs.size() ? -1 : 1;
}

}  // namespace

// The stored text is read as Qt's JSON reader reads the text's UTF-8 form,
// where an unpaired surrogate has become "?".
class Reader {
public:
    explicit Reader(const QString& json)
        : base_(QStringView(json).utf16()), at_(base_), end_(base_ + json.size()) {
        entries_.text_ = json;
    }

    std::optional<Entries> array() {
        if (at_ < end_ && *at_ == 0xFEFF) ++at_;
        skipSpace();
        if (!take(u'[')) return std::nullopt;
        skipSpace();
        if (!take(u']')) {
            for (;;) {
                if (!take(u'"') || !string()) return std::nullopt;
                skipSpace();
                if (take(u']')) break;
                if (!take(u',')) return std::nullopt;
                skipSpace();
            }
        }
        skipSpace();
        if (at_ != end_) return std::nullopt;
        return std::move(entries_);
    }

private:
    void skipSpace() {
        while (at_ < end_ && isSpace(*at_)) ++at_;
    }

    bool take(char16_t c) {
        if (at_ == end_ || *at_ != c) return false;
        ++at_;
        return true;
    }

    // Whether the string from `at_` ends before any escape. Qt reads such a
    // string's UTF-8 form whole, which drops a byte-order mark at its start.
    bool withoutEscapes() const {
        const char16_t* scan = at_;
        while (scan < end_ && *scan != u'"' && *scan != u'\\') ++scan;
        return scan < end_ && *scan == u'"';
    }

    // A surrogate pair at `at_`, which stays as it is.
    bool pairHere() const { return QChar::isHighSurrogate(*at_) && at_ + 1 < end_ && QChar::isLowSurrogate(at_[1]); }

    // The rest of a string after its opening quote, up to its closing one.
    bool string() {
        // Most entries are written as they are: they stay where they are in
        // the text.
        const char16_t* const start = at_;
        const char16_t* const special = firstSpecial(at_, end_);
        if (special < end_ && *special == u'"') {
            entries_.spans_.push_back({start - base_, special - start, false, true});
            at_ = special + 1;
            return true;
        }
        QString& out = entries_.apart_;
        const qsizetype outStart = out.size();
        if (at_ < end_ && *at_ == 0xFEFF && withoutEscapes()) ++at_;
        while (at_ < end_) {
            const char16_t c = *at_;
            if (c == u'"') {
                entries_.spans_.push_back({outStart, out.size() - outStart, true, false});
                ++at_;
                return true;
            }
            if (c == u'\\') {
                ++at_;
                if (!escape(out)) return false;
            } else if (pairHere()) {
                out.append(QChar(c));
                out.append(QChar(at_[1]));
                at_ += 2;
            } else {
                out.append(QChar::isSurrogate(c) ? QChar(u'?') : QChar(c));
                ++at_;
            }
        }
        return false;
    }

    bool escape(QString& out) {
        if (at_ == end_) return false;
        if (pairHere()) return false;  // the first byte of its UTF-8 form, then a stray one
        const char16_t c = QChar::isSurrogate(*at_) ? u'?' : *at_;
        ++at_;
        switch (c) {
        case u'b': out.append(QChar(0x8)); return true;
        case u'f': out.append(QChar(0xC)); return true;
        case u'n': out.append(QChar(0xA)); return true;
        case u'r': out.append(QChar(0xD)); return true;
        case u't': out.append(QChar(0x9)); return true;
        case u'u': {
            if (end_ - at_ < 4) return false;
            unsigned unit = 0;
            for (int digit = 0; digit < 4; ++digit) {
                const int value = hexValue(*at_++);
                if (value < 0) return false;
                unit = unit * 16 + unsigned(value);
            }
            out.append(QChar(char16_t(unit)));
            return true;
        }
        default:
            // Any other ASCII character stands for itself ("\"", "\\", "\/"
            // among them); a longer one splits its UTF-8 form.
            if (c >= 0x80) return false;
            out.append(QChar(c));
            return true;
        }
    }

    const char16_t* const base_;
    const char16_t* at_;
    const char16_t* const end_;
    Entries entries_;
};

namespace {

void appendEscaped(QString& out, char16_t c) {
    out.append(u'\\');
    switch (c) {
    case u'"': out.append(u'"'); return;
    case u'\\': out.append(u'\\'); return;
    case 0x8: out.append(u'b'); return;
    case 0xC: out.append(u'f'); return;
    case 0xA: out.append(u'n'); return;
    case 0xD: out.append(u'r'); return;
    case 0x9: out.append(u't'); return;
    default: {
        const char16_t digits[] = {u'u', hexDigit(c >> 12), hexDigit((c >> 8) & 0xF), hexDigit((c >> 4) & 0xF),
                                   hexDigit(c & 0xF)};
        out.append(reinterpret_cast<const QChar*>(digits), 5);
    }
    }
}

// One pass; `verbatimAt(index)` tells an entry that needs no escapes.
template <typename EntryAt, typename VerbatimAt>
QString encodeEach(qsizetype count, EntryAt entryAt, VerbatimAt verbatimAt) {
    qsizetype length = 2;
    for (qsizetype index = 0; index < count; ++index) length += entryAt(index).size() + 3;
    QString out;
    out.reserve(length);
    out.append(u'[');
    for (qsizetype index = 0; index < count; ++index) {
        if (index > 0) out.append(u',');
        out.append(u'"');
        if (verbatimAt(index))
            out.append(entryAt(index));
        else
            appendEscapedText(out, entryAt(index));
        out.append(u'"');
    }
    out.append(u']');
    return out;
}

}  // namespace

void appendEscapedText(QString& out, QStringView entry) {
    const char16_t* at = entry.utf16();
    const char16_t* const end = at + entry.size();
    const char16_t* plain = at;  // the first character not written yet
    while ((at = firstSpecial(at, end)) < end) {
        // The special characters from U+D800 up are only surrogates that
        // need care; the rest of them are written as they are.
        const char16_t c = *at;
        if (c >= 0x20 && c != u'"' && c != u'\\' && !QChar::isSurrogate(c)) {
            ++at;
        } else if (QChar::isHighSurrogate(c) && at + 1 < end && QChar::isLowSurrogate(at[1])) {
            at += 2;
        } else {
            out.append(reinterpret_cast<const QChar*>(plain), at - plain);
            appendEscaped(out, c);
            plain = ++at;
        }
    }
    out.append(reinterpret_cast<const QChar*>(plain), at - plain);
}

bool before(QStringView lhs, QStringView rhs) {
    const int order = CodePointOrder::compare(lhs, rhs);
    return order != 0 ? order < 0 : lhs < rhs;
}

QStringView Entries::view(const Span& span) const {
    return QStringView(span.apart ? apart_ : text_).sliced(span.start, span.length);
}

QStringView Entries::operator[](qsizetype index) const { return view(spans_[std::size_t(index)]); }

bool Entries::spanBefore(const Span& lhs, const Span& rhs) const {
    if (lhs.verbatim && rhs.verbatim) return comparePlain(view(lhs), view(rhs)) < 0;
    return before(view(lhs), view(rhs));
}

QStringList Entries::toList() const {
    QStringList list;
    list.reserve(size());
    for (qsizetype index = 0; index < size(); ++index) list.append((*this)[index].toString());
    return list;
}

bool Entries::inOrder() const {
    for (std::size_t index = 1; index < spans_.size(); ++index) {
        if (!spanBefore(spans_[index - 1], spans_[index])) return false;
    }
    return true;
}

void Entries::sort() {
    std::sort(spans_.begin(), spans_.end(), [this](const Span& lhs, const Span& rhs) { return spanBefore(lhs, rhs); });
    spans_.erase(std::unique(spans_.begin(), spans_.end(),
                             [this](const Span& lhs, const Span& rhs) { return view(lhs) == view(rhs); }),
                 spans_.end());
}

qsizetype Entries::lowerBound(QStringView entry) const {
    qsizetype low = 0, high = size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (before((*this)[middle], entry))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void Entries::insert(qsizetype index, QStringView entry) {
    const qsizetype start = apart_.size();
    apart_.append(entry);
    spans_.insert(spans_.begin() + index, Span{start, entry.size(), true, isVerbatim(entry)});
}

void Entries::erase(qsizetype index) { spans_.erase(spans_.begin() + index); }

std::optional<Entries> decode(const QString& json) { return Reader(json).array(); }

QString encode(const Entries& entries) {
    return encodeEach(
        entries.size(), [&entries](qsizetype index) { return entries[index]; },
        [&entries](qsizetype index) { return entries.spans_[std::size_t(index)].verbatim; });
}

QString encode(const QStringList& entries) {
    return encodeEach(
        entries.size(), [&entries](qsizetype index) { return QStringView(entries[index]); },
        [](qsizetype) { return false; });
}

}  // namespace ExclusionText
