/*
 * Shows what the discovery side of Clean finds, without removing anything. One command lists old
 * system logs, the other runs a single discovery probe chosen by its first argument. That probe
 * fills a Discovery object handed to it by reference, which is then printed as JSON lines: rules
 * first, issues next and the limit flag last.
 */
#include "tests/tools/probe/commands.h"
#include "tests/tools/probe/rule_json.h"

#include "clean/engine/clean_discovery.h"
#include "clean/engine/clean_probes.h"
#include "clean/engine/system_logs.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <variant>

namespace probe {

namespace {

// One line per rule, one per issue, then one with the limit flag.
void printDiscovery(const CleanScanner::Discovery& discovery) {
    // The lines have no common type field; a reader tells them apart by their keys: url for a
    // rule, issue for an issue, projectScanLimited for the closing line.
    for (const CleanRule& rule : discovery.rules) {
        QJsonObject line{
            {QStringLiteral("url"), rule.url},
            {QStringLiteral("title"), rule.title},
            {QStringLiteral("group"), rawValue(rule.group)},
            {QStringLiteral("safety"), rawValue(rule.safety)},
            {QStringLiteral("bundleID"), optionalText(rule.bundleID)},
            {QStringLiteral("type"), optionalText(rule.type)},
            {QStringLiteral("validation"), validationName(rule.validation)},
        };
        // validation is a variant, so a rule gets "project" or "files" or neither, never both. For
        // logs only the number of files is printed.
        if (const auto* project = std::get_if<CleanRule::Project>(&rule.validation))
            line.insert(QStringLiteral("project"), project->folder);
        if (const auto* logs = std::get_if<CleanRule::SystemLogs>(&rule.validation))
            line.insert(QStringLiteral("files"), static_cast<int>(logs->files.size()));
        printJson(line);
    }
    for (const CleanScanIssue& issue : discovery.issues) printJson({{QStringLiteral("issue"), issue.toJson()}});
    printJson({{QStringLiteral("projectScanLimited"), discovery.projectScanLimited}});
}

// clean-system-logs: the old system logs a scan would offer.
int systemLogsCommand(const QStringList& arguments) {
    if (!arguments.isEmpty()) return usageError(QStringLiteral("clean-system-logs takes no arguments"));
    // When there are no old logs nothing is printed and the status is still 0.
    for (const SystemLogFile& file : CleanSystemLogs::scan()) {
        printJson({
            {QStringLiteral("url"), file.url},
            {QStringLiteral("bytes"), static_cast<double>(file.bytes)},
            {QStringLiteral("fingerprint"), file.fingerprint},
        });
    }
    return 0;
}

// clean-walk system|projects ROOT|leftovers: what one discovery probe finds.
int walkCommand(const QStringList& arguments) {
    // value(0) gives an empty string when there are no arguments, which matches no probe name and
    // leads to the usage error.
    const QString probe = arguments.value(0);
    CleanScanner::Discovery discovery;
    // The argument count is part of the match, so a surplus argument after "system" or a missing
    // ROOT is refused before any probe runs. ROOT is passed on as typed.
    if (probe == u"system" && arguments.size() == 1) {
        CleanScanner::Probes::systemAndManaged(discovery);
    } else if (probe == u"projects" && arguments.size() == 2) {
        CleanScanner::Probes::discoverProjects(discovery, arguments[1]);
    } else if (probe == u"leftovers" && arguments.size() == 1) {
        CleanScanner::Probes::leftovers(discovery, CleanActiveApp::current());
    } else {
        return usageError(QStringLiteral("clean-walk system | projects ROOT | leftovers"));
    }
    // The closing limit line is printed for all three probes, so even an empty discovery gives one
    // line.
    printDiscovery(discovery);
    return 0;
}

}  // namespace

void addCleanWalkCommands(std::vector<Command>& commands) {
    commands.push_back({"clean-system-logs", "", systemLogsCommand});
    commands.push_back({"clean-walk", "system | projects ROOT | leftovers", walkCommand});
}

}  // namespace probe
