#pragma once

// The one root-owned place the Clean engine cleans: the old system logs.

#include "clean/engine/clean_records.h"

#include <QList>
#include <QString>

#include <optional>

namespace CleanSystemLogs {

// Checks every file again against its fingerprint, then deletes them all in
// one privileged step behind the administrator prompt. None when every file
// was removed, else the text to show. Blocks until the prompt and the script
// have finished; never called on the GUI thread.
std::optional<QString> remove(const QList<SystemLogFile>& files);

}  // namespace CleanSystemLogs
