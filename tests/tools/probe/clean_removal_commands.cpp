#include "tests/tools/probe/commands.h"

#include "clean/engine/clean_removal.h"
#include "clean/engine/last_checks.h"
#include "clean/engine/removal_guards.h"
#include "platform/file_identity.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

namespace probe {

namespace {

// clean-removal-checks PATH [PROJECT]: what a Clean removal would decide
// about the item at PATH right now, as if the scan had just found it (as a
// build folder of the project folder PROJECT when given). Removes nothing.
int cleanRemovalChecksCommand(const QStringList& arguments) {
    if (arguments.isEmpty() || arguments.size() > 2)
        return usageError(QStringLiteral("clean-removal-checks: an item path and, for a build folder, its project"));
    CleanCandidate candidate;
    candidate.rule.url = QDir::cleanPath(QDir::current().absoluteFilePath(arguments[0]));
    candidate.rule.title = candidate.rule.url;
    candidate.rule.safety = CleanSafety::review;
    if (arguments.size() == 2)
        candidate.rule.validation = CleanRule::Project{QDir::cleanPath(QDir::current().absoluteFilePath(arguments[1]))};
    candidate.identity = FileIdentity::read(candidate.rule.url);

    const CleanScanner::RemovalSnapshot snapshot = CleanScanner::takeRemovalSnapshot(arguments.size() == 2);
    const std::optional<CleanActiveApp> tool = CleanScanner::busyTool(candidate.rule.url, snapshot.running);
    QJsonObject verdicts{
        {QStringLiteral("path"), candidate.rule.url},
        {QStringLiteral("protected"), CleanScanner::isProtected(candidate.rule.url, {})},
        {QStringLiteral("busyTool"), tool ? QJsonValue(tool->name) : QJsonValue()},
    };
    if (arguments.size() == 2) {
        verdicts.insert(QStringLiteral("openFilesListed"), snapshot.openFiles.has_value());
        verdicts.insert(QStringLiteral("inUse"), CleanScanner::isInUse(candidate.rule.url, snapshot.openFiles));
    }
    const std::optional<StorageError> refusal = CleanScanner::validate(
        candidate, CleanRemoval::permanent, CleanActiveApp::current(), snapshot.openFiles);
    verdicts.insert(QStringLiteral("lastChecks"), refusal ? QJsonValue(description(*refusal)) : QJsonValue());
    printLine(QString::fromUtf8(QJsonDocument(verdicts).toJson(QJsonDocument::Compact)));
    return 0;
}

}  // namespace

void addCleanRemovalCommands(std::vector<Command>& commands) {
    commands.push_back({"clean-removal-checks", "PATH [PROJECT]", cleanRemovalChecksCommand});
}

}  // namespace probe
