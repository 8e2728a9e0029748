/*
 * Narrows, counts and prunes the formula list with plain functions that build new lists and leave
 * the caller's own untouched.
 */
#include "pages/software/formulae.h"

QList<InstalledCommandLineTool> formulaeShown(const QList<InstalledCommandLineTool>& tools, const QString& search) {
    if (search.isEmpty()) return tools;
    QList<InstalledCommandLineTool> rows;
    for (const InstalledCommandLineTool& tool : tools) {
        if (tool.name.contains(search, Qt::CaseInsensitive)) rows.append(tool);
    }
    return rows;
}

QString formulaeLabel(qsizetype shownCount) {
    return QStringLiteral("Homebrew formulae · ") + QString::number(shownCount);
}

// Names must match exactly here, case included, unlike in the search: dropping "git" keeps
// "git-lfs". An absent name gives back an equal list.
QList<InstalledCommandLineTool> withoutFormula(const QList<InstalledCommandLineTool>& tools, const QString& name) {
    QList<InstalledCommandLineTool> rest;
    for (const InstalledCommandLineTool& tool : tools) {
        if (tool.name != name) rest.append(tool);
    }
    return rest;
}
