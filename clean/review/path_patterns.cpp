#include "clean/review/path_patterns.h"

#include "platform/file_name.h"

#include <QDir>

#include <fnmatch.h>

namespace {

bool isSpecial(QChar c) { return c == u'*' || c == u'?' || c == u'[' || c == u'\\'; }

// Whether `text` begins with `head` followed by "/".
bool beginsWithFolder(const QString& text, const QString& head) {
    return text.size() > head.size() && text[head.size()] == u'/' && text.startsWith(head);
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
}

bool PathPatterns::protects(const QString& written) const {
    const QString path = QDir::cleanPath(written);
    if (coversEverything_ && path.startsWith(u'/')) return true;
    QByteArray encodedPath;
    const QString folder = path + u'/';
    for (const Pattern& pattern : patterns_) {
        if (beginsWithFolder(path, pattern.text) || beginsWithFolder(pattern.text, path)) return true;
        if (!pattern.special) {
            // Without wildcards or escapes a shell match is equality, and a
            // match of the pattern followed by "/*" lies inside it.
            if (path == pattern.text) return true;
            continue;
        }
        // A "*" matches "/" too, so a wildcard may lead inside `path`.
        if (pattern.wildcard &&
            (pattern.literalPrefix.startsWith(folder) || folder.startsWith(pattern.literalPrefix)))
            return true;
        // No path that lacks the literal text can match.
        if (!path.startsWith(pattern.literalPrefix)) continue;
        if (encodedPath.isNull()) encodedPath = platform::fileNameBytes(path);
        if (::fnmatch(pattern.encoded.constData(), encodedPath.constData(), 0) == 0 ||
            ::fnmatch(pattern.encodedInside.constData(), encodedPath.constData(), 0) == 0)
            return true;
    }
    return false;
}
