#include "clean/engine/clean_records.h"

#include <QDir>
#include <QSet>
#include <QStringView>

std::int64_t bytesCountedOnce(const QList<CleanCandidate>& candidates) {
    QList<const CleanCandidate*> items;
    items.reserve(candidates.size());
    for (const CleanCandidate& candidate : candidates) items.append(&candidate);
    return bytesCountedOnce(items);
}

std::int64_t bytesCountedOnce(const QList<const CleanCandidate*>& candidates) {
    // The review counts its selection at every click; a selection of
    // thousands must not make a string for every folder above every item,
    // so the folders are looked up as views into the cleaned paths.
    QStringList cleaned;
    cleaned.reserve(candidates.size());
    for (const CleanCandidate* candidate : candidates) cleaned.append(QDir::cleanPath(candidate->rule.url));
    QSet<QStringView> paths;
    paths.reserve(cleaned.size());
    for (const QString& path : cleaned) paths.insert(path);

    std::int64_t total = 0;
    QSet<QStringView> counted;
    counted.reserve(cleaned.size());
    for (qsizetype i = 0; i < cleaned.size(); ++i) {
        const QStringView path = cleaned[i];
        if (counted.contains(path)) continue;
        counted.insert(path);
        // Walk up one component at a time, so "/a/bc" never counts as inside "/a/b".
        bool inside = false;
        for (qsizetype slash = path.lastIndexOf(u'/'); slash >= 0 && !inside;
             slash = slash > 0 ? path.lastIndexOf(u'/', slash - 1) : -1) {
            const QStringView ancestor = slash == 0 ? QStringView(u"/") : path.first(slash);
            if (ancestor != path) inside = paths.contains(ancestor);
        }
        if (!inside) total += candidates[i]->bytes;
    }
    return total;
}
