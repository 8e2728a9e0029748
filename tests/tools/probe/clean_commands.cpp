/*
 * Runs the Clean scanner from the command line and prints its report as JSON lines. clean-scan
 * reads its options first, because the system root has to be set before the running applications
 * are listed and the scan starts. Candidates come first, then issues, then a summary line, and the
 * audit is written last, from the same report.
 */
#include "tests/tools/probe/commands.h"

#include "clean/engine/clean_records.h"
#include "clean/engine/clean_scan.h"
#include "clean/engine/clean_scanner.h"
#include "platform/system_root.h"

#include <QFileInfo>

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace probe {

namespace {

// clean-active: one line per running application, as a Clean scan sees them.
int cleanActiveCommand(const QStringList& arguments) {
    if (!arguments.isEmpty()) return usageError(QStringLiteral("clean-active takes no arguments"));
    for (const CleanActiveApp& app : CleanActiveApp::current())
        printJson({{QStringLiteral("id"), app.id}, {QStringLiteral("name"), app.name}});
    return 0;
}

// clean-scan [--no-installers] [--audit PATH] [--sysroot DIR]: a whole Clean
// scan of this user's home; one line per candidate, one per issue, then a
// summary. With --audit the scan audit is written to PATH, nothing selected;
// --sysroot does what the global option does, for this scan.
int cleanScanCommand(const QStringList& arguments) {
    bool includeInstallers = true;
    QString auditPath;
    // Counted by index because an option with a value consumes the next argument too. A repeated
    // option keeps its last value.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("--no-installers")) {
            includeInstallers = false;
        } else if (arguments[i] == QStringLiteral("--audit") && i + 1 < arguments.size()) {
            // The condition above has checked that a next argument exists; "--audit" at the end
            // falls through to the usage error. Whatever follows is taken as the path, even if it
            // looks like an option.
            auditPath = arguments[++i];
        } else if (arguments[i] == QStringLiteral("--sysroot") && i + 1 < arguments.size() &&
                   !arguments[i + 1].isEmpty()) {
            // Made absolute against the working directory: "root" given in /tmp becomes /tmp/root.
            // An empty directory does not get here and ends in the usage error.
            platform::testing::setSystemRoot(QFileInfo(arguments[++i]).absoluteFilePath());
        } else {
            return usageError(QStringLiteral("clean-scan [--no-installers] [--audit PATH] [--sysroot DIR]"));
        }
    }
    const CleanReport report = CleanScanner::scan(CleanActiveApp::current(), includeInstallers);
    for (const CleanCandidate& candidate : report.candidates) {
        QJsonObject line{
            {QStringLiteral("path"), CleanScanner::displayPath(candidate.rule.url)},
            {QStringLiteral("title"), candidate.rule.title},
            {QStringLiteral("group"), rawValue(candidate.rule.group)},
            {QStringLiteral("safety"), rawValue(candidate.rule.safety)},
            {QStringLiteral("size"), candidate.sizeLabel()},
            {QStringLiteral("bytes"), static_cast<qint64>(candidate.bytes)},
            {QStringLiteral("identified"), candidate.identity.has_value()},
        };
        // The key is left out for a candidate without an owner, not set to null.
        if (candidate.owner) line.insert(QStringLiteral("owner"), candidate.owner->name);
        printJson(line);
    }
    for (const CleanScanIssue& issue : report.issues) printJson({{QStringLiteral("issue"), issue.toJson()}});
    // The keys tell this line from the others: "issues" is a count here, while an issue line has
    // "issue".
    printJson({{QStringLiteral("candidates"), static_cast<int>(report.candidates.size())},
               {QStringLiteral("issues"), static_cast<int>(report.issues.size())},
               {QStringLiteral("limitReached"), report.limitReached}});
    if (!auditPath.isEmpty()) {
        // writeAudit returns a message only on failure. The report has been printed by then, so
        // exit code 1 can come with complete output.
        if (const auto error = report.writeAudit(auditPath, {})) {
            std::fprintf(stderr, "velmoret-probe: %s\n", qPrintable(*error));
            return 1;
        }
    }
    return 0;
}

}  // namespace

// The option list is repeated in the handler's usage message; change both together.
void addCleanCommands(std::vector<Command>& commands) {
    commands.push_back({"clean-active", "", cleanActiveCommand});
    commands.push_back({"clean-scan", "[--no-installers] [--audit PATH] [--sysroot DIR]", cleanScanCommand});
}

}  // namespace probe
