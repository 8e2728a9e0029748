#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

namespace platform {

// The names of the tools this user's processes run, as a busy-tool check
// needs them: the first word of the process name (npm 7 and later rename
// their process "npm run x"); for a process named "node" or "nodejs", the
// last path component of the script it runs (the first argument that does
// not begin with "-"), since npm, npx, pnpm and yarn run as node scripts.
QSet<QString> userToolNames();

// The same, read from `procRoot` (a /proc-like tree), for the processes of
// user `uid`.
QSet<QString> userToolNames(const QString& procRoot, unsigned uid);

// The tool of one process from its /proc "comm" and "cmdline" texts.
QString toolName(const QByteArray& comm, const QByteArray& cmdline);

}  // namespace platform
