#pragma once

#include "services/homebrew_installed.h"

#include <QList>
#include <QString>

// The formulae whose name contains `search` (case ignored), in list order;
// all of them for an empty search. Versions take no part.
QList<InstalledCommandLineTool> formulaeShown(const QList<InstalledCommandLineTool>& tools, const QString& search);

// "Homebrew formulae · n", n being the rows shown.
QString formulaeLabel(qsizetype shownCount);

// The list without any row named `name`.
QList<InstalledCommandLineTool> withoutFormula(const QList<InstalledCommandLineTool>& tools, const QString& name);
