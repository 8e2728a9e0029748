#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The user whitelist's rule for path patterns, made quick for many paths:
// each pattern is prepared once, and a path is handed to fnmatch only when
// it begins with the pattern's text before its first wildcard, since no
// other path can match. Gives the same answer as TirnWhitelist::protects
// for the same patterns.
class PathPatterns {
public:
    explicit PathPatterns(const QStringList& patterns);

    // Whether `path` matches a pattern, lies inside one, or holds one.
    bool protects(const QString& path) const;

private:
    struct Pattern {
        QString text;           // as QDir::cleanPath leaves it
        QString literalPrefix;  // the text before its first unescaped wildcard, escapes undone
        bool special = false;   // holds a wildcard or an escape, so fnmatch decides
        bool wildcard = false;  // holds a wildcard that is not escaped
        QByteArray encoded;         // the text as fnmatch takes it
        QByteArray encodedInside;   // the text followed by "/*"
    };

    QList<Pattern> patterns_;
    QString shared_;  // the text that every pattern's text and literal prefix begin with
    bool coversEverything_ = false;  // "/" is among the patterns
};
