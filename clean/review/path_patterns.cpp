#include "clean/review/path_patterns.h"

#include <QFile>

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
    for (QString text : patterns) {
        while (text.size() > 1 && text.endsWith(u'/')) text.chop(1);
        if (text == QStringLiteral("/")) {
            coversEverything_ = true;
            continue;
        }
        Pattern pattern;
        qsizetype literal = 0;
        while (literal < text.size() && !isSpecial(text[literal])) ++literal;
        pattern.literalPrefix = text.left(literal);
        pattern.hasWildcard = literal < text.size();
        if (pattern.hasWildcard) {
            pattern.encoded = QFile::encodeName(text);
            pattern.encodedInside = QFile::encodeName(text + QStringLiteral("/*"));
        }
        pattern.text = std::move(text);
        patterns_.append(std::move(pattern));
    }
}

bool PathPatterns::protects(const QString& path) const {
    if (coversEverything_ && path.startsWith(u'/')) return true;
    QByteArray encodedPath;
    for (const Pattern& pattern : patterns_) {
        if (beginsWithFolder(path, pattern.text) || beginsWithFolder(pattern.text, path)) return true;
        if (!pattern.hasWildcard) {
            // Without wildcards a shell match is equality, and a match of
            // the pattern followed by "/*" lies inside it.
            if (path == pattern.text) return true;
            continue;
        }
        if (!path.startsWith(pattern.literalPrefix)) continue;
        if (encodedPath.isNull()) encodedPath = QFile::encodeName(path);
        if (::fnmatch(pattern.encoded.constData(), encodedPath.constData(), 0) == 0 ||
            ::fnmatch(pattern.encodedInside.constData(), encodedPath.constData(), 0) == 0)
            return true;
    }
    return false;
}
