#pragma once

// The one root-owned place the Clean engine cleans: old log files in the
// system log folder. A removal checks each again and deletes them all with
// one script run as root behind one approval prompt.

#include "clean/engine/clean_records.h"

#include <QList>
#include <QString>

#include <optional>

namespace CleanSystemLogs {

// Removes `files` after checking each again against the scan. None when
// every file was removed; otherwise the text to show. Blocks until the
// approval prompt and the script have finished (at most 300 seconds), so it
// is called only from background work.
std::optional<QString> remove(const QList<SystemLogFile>& files);

}  // namespace CleanSystemLogs
