#pragma once

// Parsers of the per-process texts that tell which application a process
// belongs to. Each is a pure function of the text, so fixture text tests it.

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform::proc {

// An environment is as large as the kernel let it be at exec, which is up
// to a quarter of the stack limit and never past 6 MiB; one refused when
// read would leave a running application unknown, and its caches unguarded.
constexpr qsizetype kEnvironmentBytes = 8 << 20;

// The value of `name` in the contents of /proc/PID/environ (NUL-separated
// NAME=VALUE entries), or none when the variable is not set.
std::optional<QByteArray> environmentValue(const QByteArray& environ, const QByteArray& name);

// The parent process id from the contents of /proc/PID/stat. The command
// name in parentheses may itself hold spaces and parentheses, so the fields
// are counted after its last ")".
std::optional<int> parentProcessId(const QByteArray& stat);

// The state letter ('R', 'S', 'Z', …) and the start time (field 22: clock
// ticks after boot) from the same text. A pid and its start time name one
// process for good, even after the pid is reused.
std::optional<char> processState(const QByteArray& stat);
std::optional<quint64> startTime(const QByteArray& stat);

// The desktop-file id a process was launched with: its Flatpak id, else the
// name (without ".desktop") of the desktop file that GIO launched when GIO
// says it launched this very process. Children inherit the GIO variables
// from the launched program, so they are not taken as launches of their own.
std::optional<QString> desktopIdFromEnvironment(const QByteArray& environ, int pid);

// The untranslated Name of a desktop file's [Desktop Entry] group.
std::optional<QString> desktopEntryName(const QByteArray& desktopFile);

}  // namespace platform::proc
