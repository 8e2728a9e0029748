#include "clean/engine/clean_records.h"

#include <QDir>
#include <QSet>

std::int64_t bytesCountedOnce(const QList<CleanCandidate>& candidates) {
    QSet<QString> paths;
    paths.reserve(candidates.size());
    for (const CleanCandidate& candidate : candidates) paths.insert(QDir::cleanPath(candidate.rule.url));

    std::int64_t total = 0;
    QSet<QString> counted;
    for (const CleanCandidate& candidate : candidates) {
        const QString path = QDir::cleanPath(candidate.rule.url);
        if (counted.contains(path)) continue;
        counted.insert(path);
        // Walk up one component at a time, so "/a/bc" never counts as inside "/a/b".
        bool inside = false;
        for (qsizetype slash = path.lastIndexOf(u'/'); slash >= 0 && !inside;
             slash = slash > 0 ? path.lastIndexOf(u'/', slash - 1) : -1) {
            const QString ancestor = slash == 0 ? QStringLiteral("/") : path.left(slash);
            if (ancestor != path) inside = paths.contains(ancestor);
        }
        if (!inside) total += candidate.bytes;
    }
    return total;
}
