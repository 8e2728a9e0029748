#include "clean/review/path_patterns.h"

#include "platform/file_name.h"

#include <QDir>
#include <QStringView>

#include <algorithm>

#include <fnmatch.h>

namespace {

bool isSpecial(QChar c) { return c == u'*' || c == u'?' || c == u'[' || c == u'\\'; }

// The comparisons below are asked for every candidate of a large report and
// every pattern with a wildcard; the texts they compare agree on their first
// `skip` characters (the folder every such pattern lies in), which are not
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

// Whether `prefix` begins with `path` + "/", or `path` + "/" begins with `prefix`.
bool onEitherSideOfFolder(QStringView path, QStringView prefix, qsizetype skip) {
    // A prefix as long as `path` + "/" can only equal it: the first case.
    if (prefix.size() > path.size()) return prefix[path.size()] == u'/' && beginsWith(prefix, path, skip);
    return beginsWith(path, prefix, skip);
}

}  // namespace

PathPatterns::PathPatterns(const QStringList& patterns) {
    texts_.reserve(patterns.size());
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
        // Every pattern is also the plain path it spells, so a name holding
        // a "\" or a wildcard keeps that very item: its text and its folders
        // are found by lookup. A folder already known brings its own folders.
        texts_.insert(text);
        for (qsizetype at = text.lastIndexOf(u'/'); at >= 0; at = at > 0 ? text.lastIndexOf(u'/', at - 1) : -1) {
            const qsizetype known = folders_.size();
            folders_.insert(text.left(at));
            if (folders_.size() == known) break;
        }
        if (!pattern.special) continue;
        pattern.encoded = platform::fileNameBytes(text);
        pattern.encodedInside = platform::fileNameBytes(text + QStringLiteral("/*"));
        if (pattern.wildcard) {
            wildcards_.append(std::move(pattern));
        } else {
            const QString spelled = pattern.literalPrefix;
            escaped_[spelled].append(std::move(pattern));
        }
    }
    for (qsizetype i = 0; i < wildcards_.size(); ++i) {
        if (i == 0) shared_ = wildcards_[i].literalPrefix;
        shared_.truncate(sharedLength(shared_, wildcards_[i].literalPrefix));
    }
}

bool PathPatterns::protects(const QString& written) const {
    const QString path = QDir::cleanPath(written);
    if (coversEverything_ && path.startsWith(u'/')) return true;
    // The path is a pattern's text, or a folder that holds one.
    if (texts_.contains(path) || folders_.contains(path)) return true;
    QByteArray encodedPath;
    if (matchesEscaped(path, path, encodedPath)) return true;
    // The path lies inside a pattern's text: one of its folders is one.
    if (!texts_.isEmpty()) {
        for (qsizetype at = path.indexOf(u'/'); at >= 0; at = path.indexOf(u'/', at + 1)) {
            const QString folder = path.left(at);
            if (texts_.contains(folder) || matchesEscaped(folder, path, encodedPath)) return true;
        }
    }
    return matchesWildcard(path, encodedPath);
}

// Without a wildcard, fnmatch matches an escape as the character it
// escapes, so a pattern with escapes matches only the text it spells, and
// followed by "/*" only what lies inside that text (a trailing "\" matches
// nothing alone and a "/" before the "*"): `head` is the path or one of its
// folders, and only the patterns that spell it can match.
bool PathPatterns::matchesEscaped(const QString& head, const QString& path, QByteArray& encodedPath) const {
    if (escaped_.isEmpty()) return false;
    const auto found = escaped_.constFind(head);
    if (found == escaped_.constEnd()) return false;
    if (encodedPath.isNull()) encodedPath = platform::fileNameBytes(path);
    for (const Pattern& pattern : *found) {
        if (::fnmatch(pattern.encoded.constData(), encodedPath.constData(), 0) == 0 ||
            ::fnmatch(pattern.encodedInside.constData(), encodedPath.constData(), 0) == 0)
            return true;
    }
    return false;
}

bool PathPatterns::matchesWildcard(const QString& path, QByteArray& encodedPath) const {
    if (wildcards_.isEmpty()) return false;
    const qsizetype shared = sharedLength(path, shared_);
    // A path that parts from the text every wildcard pattern begins with
    // before it ends neither lies on the way to one nor matches one.
    if (shared < shared_.size() && shared < path.size()) return false;
    const qsizetype skip = shared == shared_.size() ? shared : 0;
    for (const Pattern& pattern : wildcards_) {
        // A "*" matches "/" too, so a wildcard may lead inside `path`.
        if (onEitherSideOfFolder(path, pattern.literalPrefix, skip)) return true;
        // No path that lacks the literal text can match.
        if (!beginsWith(path, pattern.literalPrefix, skip)) continue;
        if (encodedPath.isNull()) encodedPath = platform::fileNameBytes(path);
        if (::fnmatch(pattern.encoded.constData(), encodedPath.constData(), 0) == 0 ||
            ::fnmatch(pattern.encodedInside.constData(), encodedPath.constData(), 0) == 0)
            return true;
    }
    return false;
}
