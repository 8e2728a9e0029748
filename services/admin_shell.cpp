/*
 * Runs shell scripts through pkexec and, separately, lists which programs cannot be resolved or
 * executed.
 */
#include "services/admin_shell.h"
#include "platform/file_name.h"

#include "platform/process.h"

#include <QFile>

#include <unistd.h>

namespace AdminShell {

QString launcher() { return QStringLiteral("/usr/bin/pkexec"); }

SystemCommand::Output run(const QString& script, const QStringList& arguments, double timeout) {
    // With sh -c the word after the script becomes $0, so the first of `arguments` is $1.
    QStringList launch{QStringLiteral("/bin/sh"), QStringLiteral("-c"), script, QStringLiteral("velmoret")};
    launch += arguments;
    return SystemCommand::run(launcher(), launch, timeout);
}

QStringList missingPrograms(const QStringList& programs) {
    QStringList missing;
    for (const QString& program : programs) {
        const std::optional<QString> resolved = platform::resolveToolPath(program);
        // access() judges by this process's real user, not by the rights pkexec grants.
        if (!resolved || ::access(platform::fileNameBytes(*resolved).constData(), X_OK) != 0) missing.append(program);
    }
    return missing;
}

}  // namespace AdminShell
