#pragma once

#include "services/system_command.h"

#include <QString>
#include <QStringList>

// Runs a shell script as root behind the desktop's own approval prompt. The
// program never holds root: the prompt's launcher (pkexec) asks the user and
// runs "/bin/sh -c SCRIPT velmoret ARG..." so the script receives its
// arguments as $1, $2, ... unaltered, with no quoting by hand.
namespace AdminShell {

// The launcher that shows the prompt.
QString launcher();

// Runs the script; the output and status are those of the launcher, which
// are the script's own when it ran. A dismissed prompt (126), a refusal
// (127), a missing launcher (1) and a time-out (15) are all non-zero.
SystemCommand::Output run(const QString& script, const QStringList& arguments, double timeout);

// Programs among `programs` (absolute paths) that this system lacks. A
// script that needs one is not offered to the prompt at all: asking for a
// password to run something that cannot work helps no one.
QStringList missingPrograms(const QStringList& programs);

}  // namespace AdminShell
