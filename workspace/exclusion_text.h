#pragma once

// The stored text of the "Never clean" list: a JSON array of strings. Read
// in one pass over the text into views of it, and written in one pass, so
// that a list of a hundred thousand entries costs about what its text does:
// Qt's JSON document costs as much again to hand its strings out one
// allocation each, and several times as much to take them in.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace ExclusionText {

// The list's order: by code point, texts alike in code points (unpaired
// surrogates read as U+FFFD) by their UTF-16 units, so that it is total.
bool before(QStringView lhs, QStringView rhs);

class Reader;

// A list read from its text. An entry the text holds as it is stays a view
// of the text; only entries written with escapes, and entries added, are
// kept apart.
class Entries {
public:
    qsizetype size() const { return qsizetype(spans_.size()); }
    QStringView operator[](qsizetype index) const;
    QStringList toList() const;

    // Whether the entries are in the list's order, each once.
    bool inOrder() const;
    // Puts the entries in the list's order and drops repeats.
    void sort();
    // Where `entry` is, or would go, in a list in order: found by halving.
    qsizetype lowerBound(QStringView entry) const;
    void insert(qsizetype index, QStringView entry);
    void erase(qsizetype index);

private:
    friend class Reader;
    friend QString encode(const Entries& entries);
    struct Span {
        qsizetype start;
        qsizetype length;
        bool apart;     // in apart_, not in text_
        bool verbatim;  // written in JSON as it is, every character below U+D800
    };
    QStringView view(const Span& span) const;
    // before() for two entries, at the speed of a plain comparison where
    // both are written as they are.
    bool spanBefore(const Span& lhs, const Span& rhs) const;
    QString text_;   // the text read, shared with the stored setting
    QString apart_;  // entries that are no part of the text, one after another
    std::vector<Span> spans_;
};

// The strings of the array in `json`, in the text's order; none when the
// text is not a JSON array of strings. Reads what QJsonDocument reads, with
// its leniencies and quirks: any character in a string, a leading byte-order
// mark, an unknown escape of an ASCII character taken as that character, a
// byte-order mark dropped at the start of a string without escapes.
std::optional<Entries> decode(const QString& json);

// A compact JSON array of the entries in their order, as QJsonDocument
// writes it: "/" as is, control characters and unpaired surrogates escaped.
QString encode(const Entries& entries);
QString encode(const QStringList& entries);

// The characters of `text` with the escapes a JSON string needs, as
// QJsonDocument writes them; the quotes around them are the caller's.
void appendEscapedText(QString& out, QStringView text);

}  // namespace ExclusionText
