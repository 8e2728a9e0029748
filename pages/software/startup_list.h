#pragma once

#include "services/startup_record.h"

#include <QList>
#include <QStringList>
#include <QString>

// The rules of the Startup list: which launch items it shows, which are
// flagged, which may go to the Trash, and the texts of its rows and of the
// removal. Pure functions of their inputs (programMissing asks the file
// system).
namespace StartupList {

// The only scope whose items may be moved to the Trash.
inline constexpr char16_t kUserAgent[] = u"User agent";

// The records, in order, whose label contains `search` with case ignored;
// an empty search keeps all. The path, scope and program are not searched.
QList<StartupRecord> filtered(const QList<StartupRecord>& records, const QString& search);

// Whether a program given by an absolute path is gone: nothing exists at
// that path, links followed (a dangling link counts as gone). Command names
// and "–" are never missing.
bool programMissing(const QString& program);

// Whether the row offers "Move to Trash": the scope is exactly "User agent".
bool removable(const StartupRecord& record);

// The row's second line: "User agent · /usr/local/bin/tool".
QString detailLine(const StartupRecord& record);

// What each row's buttons are named after ("Reveal <item>"), one per
// record, in order: the label as the row shows it, with a character that
// would reorder it written out; a label that several records share is
// followed by the row's second line, so that no two rows' buttons share a
// name.
QStringList itemNames(const QList<StartupRecord>& records);

// The empty panel's title: "Reading startup items…" while a job runs, else
// "No matching startup items".
QString emptyTitle(bool busy);

// The confirmation of a removal.
QString removalTitle(const StartupRecord& record);
QString removalMessage();
// The status text after a move that worked.
QString movedText(const StartupRecord& record);

}  // namespace StartupList
