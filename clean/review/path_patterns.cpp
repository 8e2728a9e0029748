#include "clean/review/path_patterns.h"

#include "platform/file_name.h"

#include <QDir>
#include <QStringView>

#include <algorithm>

#include <fnmatch.h>

namespace {

bool isSpecial(QChar c) { return c == u'*' || c == u'?' || c == u'[' || c == u'\\'; }

// The comparisons below are asked for every candidate of a large report at
// every click of the review; the texts they compare agree on their first
// `skip` characters (the folder every pattern lies in), which are not
// compared again.

// The number of leading characters `a` and `b` share.
qsizetype sharedLength(QStringView a, QStringView b) {
    const qsizetype limit = std::min(a.size(), b.size());
    qsizetype length = 0;
    while (length < limit && a[length] == b[length]) ++length;
    return length;
}

// Whether `text` begins with `head`.
bool beginsWith(QStringView text, QStringView head, qsizetype skip) {
    return text.size() >= head.size() && text.sliced(skip).startsWith(head.sliced(skip));
}

// Whether `text` begins with `head` followed by "/".
bool beginsWithFolder(QStringView text, QStringView head, qsizetype skip) {
    return text.size() > head.size() && text[head.size()] == u'/' && beginsWith(text, head, skip);
}

// Whether `prefix` begins with `path` + "/", or `path` + "/" begins with `prefix`.
bool onEitherSideOfFolder(QStringView path, QStringView prefix, qsizetype skip) {
    // A prefix as long as `path` + "/" can only equal it: the first case.
    if (prefix.size() > path.size()) return prefix[path.size()] == u'/' && beginsWith(prefix, path, skip);
    return beginsWith(path, prefix, skip);
}

}  // namespace

PathPatterns::PathPatterns(const QStringList& patterns) {
    patterns_.reserve(patterns.size());
    for (const QString& written : patterns) {
        // Compared as a careless hand may write them: doubled, trailing or
        // "/./" slashes mean nothing.
        QString text = QDir::cleanPath(written);
        if (text.isEmpty()) continue;
        if (text == QStringLiteral("/")) {
            coversEverything_ = true;
            continue;
        }
        Pattern pattern;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (!isSpecial(c)) {
                pattern.literalPrefix.append(c);
                continue;
            }
            pattern.special = true;
            if (c == u'\\' && i + 1 < text.size()) {
                pattern.literalPrefix.append(text[++i]);
                continue;
            }
            if (c != u'\\') {
                pattern.wildcard = true;
                break;
            }
        }
        if (pattern.special) {
            pattern.encoded = platform::fileNameBytes(text);
            pattern.encodedInside = platform::fileNameBytes(text + QStringLiteral("/*"));
        }
        pattern.text = std::move(text);
        patterns_.append(std::move(pattern));
    }
    for (qsizetype i = 0; i < patterns_.size(); ++i) {
        const Pattern& pattern = patterns_[i];
        if (i == 0) shared_ = pattern.text;
        shared_.truncate(sharedLength(shared_, pattern.text));
        shared_.truncate(sharedLength(shared_, pattern.literalPrefix));
    }
}

bool PathPatterns::protects(const QString& written) const {
    const QString path = QDir::cleanPath(written);
    if (coversEverything_ && path.startsWith(u'/')) return true;
    const qsizetype shared = sharedLength(path, shared_);
    // A path that parts from the text every pattern begins with before it
    // ends neither holds a pattern nor lies inside or matches one.
    if (shared < shared_.size() && shared < path.size()) return false;
    const qsizetype skip = shared == shared_.size() ? shared : 0;
    QByteArray encodedPath;
    for (const Pattern& pattern : patterns_) {
        if (beginsWithFolder(path, pattern.text, skip) || beginsWithFolder(pattern.text, path, skip)) return true;
        // Every pattern is also the plain path it spells, so a name holding
        // a "\" or a wildcard keeps that very item. Without wildcards or
        // escapes a shell match is that equality, and a match of the pattern
        // followed by "/*" lies inside it.
        if (path.size() == pattern.text.size() && beginsWith(path, pattern.text, skip)) return true;
        if (!pattern.special) continue;
        // A "*" matches "/" too, so a wildcard may lead inside `path`.
        if (pattern.wildcard && onEitherSideOfFolder(path, pattern.literalPrefix, skip)) return true;
        // No path that lacks the literal text can match.
        if (!beginsWith(path, pattern.literalPrefix, skip)) continue;
        if (encodedPath.isNull()) encodedPath = platform::fileNameBytes(path);
        if (::fnmatch(pattern.encoded.constData(), encodedPath.constData(), 0) == 0 ||
            ::fnmatch(pattern.encodedInside.constData(), encodedPath.constData(), 0) == 0)
            return true;
    }
    return false;
}
