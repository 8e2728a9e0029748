#pragma once

// The one root-owned place the Clean engine cleans: old log files in the
// system log folder. A scan lists them; a removal checks each again and
// deletes them all with one script run as root behind one approval prompt.
// The program itself never holds root.

#include "clean/engine/clean_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace CleanSystemLogs {

// The system log folder, "/private/var/log", without a trailing "/".
QString root();

// The system log folders in the order they are walked: root(), then the
// Linux one, "/var/log"; both behind the system-root prefix.
QStringList roots();

// The folder of `roots()` that holds the first of `files`, else root():
// where a scan's system logs are shown to lie.
QString rootOf(const QList<SystemLogFile>& files);

// The system log folder a scan reads, as the scan names it (without the
// system-root prefix): "/private/var/log" where that folder exists, else
// the Linux one, "/var/log".
QString scannedFolderName();

// The old log files in the folders and up to three levels below each, in
// the order of the walk, leaving out those a process holds open (the open
// files are not read when neither folder exists). Never fails: what cannot
// be read is left out.
QList<SystemLogFile> scan();

// Removes `files` after checking each again against the scan. None when
// every file was removed; otherwise the text to show. Blocks until the
// approval prompt and the script have finished (at most 300 seconds), so it
// is called only from background work.
std::optional<QString> remove(const QList<SystemLogFile>& files);

}  // namespace CleanSystemLogs
