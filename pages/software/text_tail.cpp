/*
 * Finds a string's tail by stepping a boundary finder back from its end, so the cut falls only
 * between grapheme clusters.
 */
#include "pages/software/text_tail.h"

#include <QTextBoundaryFinder>

QString lastCharacters(const QString& text, qsizetype count) {
    if (count <= 0) return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    qsizetype start = text.size();
    for (qsizetype taken = 0; taken < count; ++taken) {
        const qsizetype previous = finder.toPreviousBoundary();
        if (previous < 0) return text;
        start = previous;
    }
    return text.mid(start);
}
