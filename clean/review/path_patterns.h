#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The user whitelist's rule for path patterns, made quick for many paths
// and many patterns: each pattern is prepared once, and a path is looked up
// rather than compared with every pattern. A pattern's text (which is also
// the plain path it spells) is kept in a set with every folder it lies in,
// so a path is asked for itself and for each of its folders; a pattern with
// escapes but no wildcard can match only the text it spells or what lies
// inside it, so it is found the same way by that text; only the patterns
// with wildcards are compared one by one, each handed to fnmatch only when
// the path begins with its text before the first wildcard, since no other
// path can match. Gives the same answer as TirnWhitelist::protects for the
// same patterns.
class PathPatterns {
public:
    explicit PathPatterns(const QStringList& patterns);

    // Whether `path` matches a pattern, lies inside one, or holds one.
    bool protects(const QString& path) const;

private:
    struct Pattern {
        QString literalPrefix;  // the text before its first unescaped wildcard, escapes undone
        bool special = false;   // holds a wildcard or an escape, so fnmatch decides
        bool wildcard = false;  // holds a wildcard that is not escaped
        QByteArray encoded;         // the text (as QDir::cleanPath leaves it) as fnmatch takes it
        QByteArray encodedInside;   // the text followed by "/*"
    };

    bool matchesEscaped(const QString& head, const QString& path, QByteArray& encodedPath) const;
    bool matchesWildcard(const QString& path, QByteArray& encodedPath) const;

    // Every pattern's text, and every folder one lies in (the text before
    // each of its "/", so "" for one that begins with "/").
    QSet<QString> texts_;
    QSet<QString> folders_;
    // The patterns with escapes and no wildcard, by the text they spell.
    QHash<QString, QList<Pattern>> escaped_;
    QList<Pattern> wildcards_;
    QString shared_;  // the text that every wildcard pattern's literal prefix begins with
    bool coversEverything_ = false;  // "/" is among the patterns
};
