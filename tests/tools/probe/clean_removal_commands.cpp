/*
 * Offers two subcommands around Clean removal: one asks for verdicts on a single path and leaves
 * the disk alone, the other scans, picks candidates by path and removes them. The first builds a
 * candidate by hand from its arguments and hands it to the checks of CleanScanner, while the
 * second takes its candidates from a fresh scan report. Both turn typed paths into cleaned
 * absolute ones before they use them. The result is one line of JSON with exit status 0, even when
 * an item was refused or a removal failed; bad arguments give 2.
 */
#include "tests/tools/probe/commands.h"

#include "clean/engine/clean_removal.h"
#include "clean/engine/last_checks.h"
#include "clean/engine/clean_scan.h"
#include "clean/engine/clean_scanner.h"
#include "clean/engine/removal_guards.h"
#include "platform/file_identity.h"
#include "workspace/user_defaults.h"
#include "workspace/workspace_state.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace probe {

namespace {

// clean-removal-checks PATH [PROJECT]: what a Clean removal would decide
// about the item at PATH right now, as if the scan had just found it (as a
// build folder of the project folder PROJECT when given). Removes nothing.
int cleanRemovalChecksCommand(const QStringList& arguments) {
    if (arguments.isEmpty() || arguments.size() > 2)
        return usageError(QStringLiteral("clean-removal-checks: an item path and, for a build folder, its project"));
    CleanCandidate candidate;
    // A relative path is resolved against the working directory and then cleaned, so build/../out
    // typed in /home/u becomes /home/u/out.
    candidate.rule.url = QDir::cleanPath(QDir::current().absoluteFilePath(arguments[0]));
    candidate.rule.title = candidate.rule.url;
    candidate.rule.safety = CleanSafety::review;
    if (arguments.size() == 2)
        candidate.rule.validation = CleanRule::Project{QDir::cleanPath(QDir::current().absoluteFilePath(arguments[1]))};
    // Reads the identity of the item as it is on disk now, so url has to be set before this line;
    // validate gets it with the candidate.
    candidate.identity = FileIdentity::read(candidate.rule.url);

    // The flag is true only when a project was given. The one snapshot serves the busy tool, the
    // open file verdicts and the last checks, so these answers rest on the same reading.
    const CleanScanner::RemovalSnapshot snapshot = CleanScanner::takeRemovalSnapshot(arguments.size() == 2);
    const std::optional<CleanActiveApp> tool = CleanScanner::busyTool(candidate.rule.url, snapshot.running);
    QJsonObject verdicts{
        {QStringLiteral("path"), candidate.rule.url},
        {QStringLiteral("protected"), CleanScanner::isProtected(candidate.rule.url, {})},
        {QStringLiteral("busyTool"), tool ? QJsonValue(tool->name) : QJsonValue()},
    };
    if (arguments.size() == 2) {
        // openFiles is optional, so this tells whether there was a list at all; inUse has to be
        // read together with it.
        verdicts.insert(QStringLiteral("openFilesListed"), snapshot.openFiles.has_value());
        verdicts.insert(QStringLiteral("inUse"), CleanScanner::isInUse(candidate.rule.url, snapshot.openFiles));
    }
    const std::optional<StorageError> refusal = CleanScanner::validate(
        candidate, CleanRemoval::permanent, CleanActiveApp::current(), snapshot.openFiles);
    // Null means that validate refused nothing; otherwise the text describes the refusal.
    verdicts.insert(QStringLiteral("lastChecks"), refusal ? QJsonValue(description(*refusal)) : QJsonValue());
    printLine(QString::fromUtf8(QJsonDocument(verdicts).toJson(QJsonDocument::Compact)));
    return 0;
}

// The user's stored exclusion entries that the removal takes: the absolute
// paths.
QStringList storedPathExclusions() {
    const QVariant stored = UserDefaults::standard().value(QStringLiteral("excludedPaths"));
    QStringList paths;
    for (const QString& entry : Workspace::exclusionsFromJSON(stored.toString())) {
        // Entries that don't start with a slash are left out here, so this command passes only
        // absolute paths to the removal.
        if (entry.startsWith(u'/')) paths.append(entry);
    }
    // The set drops duplicates but has no order of its own, so the order of the result comes from
    // Workspace::ordered.
    return Workspace::ordered(QSet<QString>(paths.begin(), paths.end()));
}

// clean-remove --mode trash|permanent [--pause-after-scan S] PATH...: a
// Clean scan as clean-scan runs it, then a real removal of the candidates
// whose rule path is one of PATH, with the stored exclusions. Prints the
// outcome as one JSON line.
int cleanRemoveCommand(const QStringList& arguments) {
    const QString usage = QStringLiteral("clean-remove --mode trash|permanent [--pause-after-scan S] PATH...");
    std::optional<CleanRemoval> mode;
    double pause = 0;
    QStringList paths;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // An option that stands last has no value, so it falls through to the "--" branch below
        // and ends in the usage error instead of reading past the list.
        if (arguments[i] == QStringLiteral("--mode") && i + 1 < arguments.size()) {
            mode = fromRaw<CleanRemoval>(arguments[++i]);
            if (!mode) return usageError(usage);
        } else if (arguments[i] == QStringLiteral("--pause-after-scan") && i + 1 < arguments.size()) {
            bool number = false;
            pause = arguments[++i].toDouble(&number);
            if (!number || pause < 0) return usageError(usage);
        } else if (arguments[i].startsWith(QStringLiteral("--"))) {
            return usageError(usage);
        } else {
            // An item whose own name starts with "--" can be given as ./--name, which cleaning
            // turns into the plain absolute path.
            paths.append(QDir::cleanPath(QDir::current().absoluteFilePath(arguments[i])));
        }
    }
    if (!mode || paths.isEmpty()) return usageError(usage);

    const CleanReport report = CleanScanner::scan(CleanActiveApp::current(), true);
    QList<CleanCandidate> chosen;
    // Every path must match a candidate exactly before anything is removed: one unknown path ends
    // the command with status 1 and the disk untouched.
    for (const QString& path : paths) {
        const auto found = std::find_if(report.candidates.begin(), report.candidates.end(),
                                        [&](const CleanCandidate& candidate) { return candidate.rule.url == path; });
        if (found == report.candidates.end()) {
            std::fprintf(stderr, "velmoret-probe: not a Clean candidate: %s\n", qPrintable(path));
            return 1;
        }
        chosen.append(*found);
    }
    // The pause sits between scan and removal, so the removal works with candidates that are at
    // least this old. usleep counts microseconds: 1.5 seconds become 1500000.
    if (pause > 0) QThread::usleep(static_cast<unsigned long>(pause * 1e6));

    const CleanOutcome outcome = CleanScanner::remove(chosen, *mode, storedPathExclusions(), {});
    QStringList removed(outcome.removed.begin(), outcome.removed.end());
    // Sorted so that the printed order doesn't depend on the container; failures keep the order in
    // which the outcome holds them.
    removed.sort();
    printLine(QString::fromUtf8(
        QJsonDocument(QJsonObject{
                          {QStringLiteral("removed"), QJsonArray::fromStringList(removed)},
                          {QStringLiteral("failures"), QJsonArray::fromStringList(outcome.failures)},
                          {QStringLiteral("freed"),
                           outcome.freed ? QJsonValue(static_cast<qint64>(*outcome.freed)) : QJsonValue()},
                          {QStringLiteral("message"), outcome.message(*mode)},
                      })
            .toJson(QJsonDocument::Compact)));
    return 0;
}

}  // namespace

void addCleanRemovalCommands(std::vector<Command>& commands) {
    commands.push_back({"clean-removal-checks", "PATH [PROJECT]", cleanRemovalChecksCommand});
    commands.push_back({"clean-remove", "--mode trash|permanent [--pause-after-scan S] PATH...", cleanRemoveCommand});
}

}  // namespace probe
