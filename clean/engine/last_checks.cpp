#include "clean/engine/last_checks.h"
#include "platform/file_name.h"

#include "clean/engine/clean_scanner.h"
#include "clean/engine/orphaned_data.h"
#include "clean/engine/project_artifacts.h"
#include "clean/engine/simulator_devices.h"

#include "platform/clock.h"
#include "platform/directory_walk.h"
#include "platform/file_identity.h"
#include "services/applications.h"
#include "services/storage.h"
#include "services/storage_listing.h"
#include "services/system_command.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <variant>

namespace CleanScanner {

namespace {

constexpr double kProjectWalkSeconds = 15.0;
constexpr double kLsofSeconds = 20.0;
// A repository whose index is a FIFO, or sits on a hung network mount,
// would keep git waiting for ever.
constexpr double kGitSeconds = 30.0;

bool isProtectedName(const QString& name) {
    static const QStringList names{QStringLiteral(".git"), QStringLiteral(".svn"),    QStringLiteral(".hg"),
                                   QStringLiteral(".env"), QStringLiteral("id_rsa"), QStringLiteral("id_ed25519")};
    if (names.contains(name)) return true;
    // The extension as a file manager reads it: a name that only begins with
    // a dot has none.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0) return false;
    const QString extension = name.mid(dot + 1).toLower();
    return extension == QStringLiteral("p12") || extension == QStringLiteral("pem") ||
           extension == QStringLiteral("key");
}

// The path with every symbolic link along it resolved, as far as the path
// exists: an item that is gone keeps its own name, so it is reported as
// changed rather than as linked.
QString resolvedAsFarAsItExists(const QString& path) {
    if (const auto resolved = platform::resolvedFileName(path)) return *resolved;
    const QFileInfo info(path);
    if (info.fileName().isEmpty() || info.path() == path) return path;
    const QString parent = resolvedAsFarAsItExists(info.path());
    return (parent == QStringLiteral("/") ? parent : parent + u'/') + info.fileName();
}

// Whether git keeps any file under the artifact. Only a clear "no" passes:
// empty output, or a folder that is not a repository at all. A git that
// runs out of time has said nothing, which counts as "tracked".
bool gitTracks(const QString& projectFolder, const QString& name) {
    const SystemCommand::Output output = SystemCommand::run(
        QStringLiteral("/usr/bin/git"),
        {QStringLiteral("-C"), projectFolder, QStringLiteral("ls-files"), QStringLiteral("--"), name}, kGitSeconds);
    if (output.status == 0) return !output.text.isEmpty();
    return !output.text.contains(QStringLiteral("not a git repository"));
}

std::optional<StorageError> checkByValidation(const CleanRule& rule, const QString& path,
                                              const QList<CleanActiveApp>& active,
                                              const std::optional<QStringList>& openFiles) {
    if (const auto* project = std::get_if<CleanRule::Project>(&rule.validation)) {
        if (!isProjectArtifact(path, project->folder)) return StorageError::protected_;
        const QString name = Storage::lastPathComponent(path);
        if (containsProtectedProjectData(path, dependencyFolders().contains(name))) return StorageError::secrets;
        if (gitTracks(project->folder, name)) return StorageError::tracked;
        if (isInUse(path, openFiles)) return StorageError::inUse;
        return std::nullopt;
    }
    if (std::holds_alternative<CleanRule::UvCache>(rule.validation)) {
        if (isInUse(path, openFiles)) return StorageError::inUse;
        return std::nullopt;
    }
    if (const auto* simulator = std::get_if<CleanRule::Simulator>(&rule.validation)) {
        if (!simulatorName(simulator->device)) return StorageError::protected_;
        return std::nullopt;
    }
    if (const auto* orphan = std::get_if<CleanRule::Orphan>(&rule.validation)) {
        QStringList known;
        for (const AppRecord& app : Storage::applications()) {
            if (app.bundleID) known.append(*app.bundleID);
        }
        if (isInstalled(orphan->bundleID, known, active)) return StorageError::protected_;
        return std::nullopt;
    }
    // The system logs have a privileged removal of their own and never come here.
    if (std::holds_alternative<CleanRule::SystemLogs>(rule.validation)) return StorageError::protected_;
    return std::nullopt;
}

}  // namespace

std::optional<StorageError> validate(const CleanCandidate& candidate, CleanRemoval mode,
                                     const QList<CleanActiveApp>& active, const std::optional<QStringList>& openFiles) {
    const CleanRule& rule = candidate.rule;
    const QString path = QDir::cleanPath(rule.url);
    if (!candidate.selectable(mode)) return StorageError::protected_;
    if (!path.startsWith(home() + u'/')) return StorageError::protected_;
    if (resolvedAsFarAsItExists(path) != path) return StorageError::protected_;
    if (path.split(u'/').contains(QStringLiteral(".git"))) return StorageError::protected_;
    if (rule.bundleID && running(*rule.bundleID, active)) return StorageError::protected_;
    if (const std::optional<StorageError> refusal = checkByValidation(rule, path, active, openFiles)) return refusal;
    const std::optional<FileIdentity> now = FileIdentity::read(path);
    if (!candidate.identity || !now || *now != *candidate.identity ||
        (now->kind != S_IFDIR && now->kind != S_IFREG))
        return StorageError::changed;
    return std::nullopt;
}

bool containsProtectedProjectData(const QString& url, bool dependencies) {
    if (dependencies) {
        const Storage::FolderChildren listing = Storage::listChildren(url, true);
        if (listing.error != 0) return true;
        for (const Storage::ListedChild& child : listing.children) {
            if (isProtectedName(child.name)) return true;
        }
        return false;
    }
    const double deadline = platform::uptime() + kProjectWalkSeconds;
    bool failed = false;
    platform::DirectoryWalk walk(platform::fileNameBytes(url).toStdString(), [&](const std::string&, int) { failed = true; });
    platform::WalkItem item;
    while (walk.next(item)) {
        // An item whose attributes cannot be read may hide a folder the walk
        // cannot enter: that is a doubt too.
        if (item.statError != 0) failed = true;
        if (failed || platform::uptime() > deadline) return true;
        if (isProtectedName(platform::fileNameText(QByteArray(item.name.data(), static_cast<qsizetype>(item.name.size())))))
            return true;
    }
    return failed;
}

QStringList openPathsFromLsofFields(const QString& output) {
    QStringList paths;
    for (const QString& field : output.split(QChar(u'\0'), Qt::SkipEmptyParts)) {
        qsizetype start = 0;
        while (start < field.size() && field[start] == u'\n') ++start;
        if (start < field.size() && field[start] == u'n') paths.append(field.mid(start + 1));
    }
    return paths;
}

std::optional<QStringList> openFilePaths() {
    const SystemCommand::Output output = SystemCommand::run(
        QStringLiteral("/usr/sbin/lsof"),
        {QStringLiteral("-w"), QStringLiteral("-n"), QStringLiteral("-P"), QStringLiteral("-b"), QStringLiteral("-a"),
         QStringLiteral("-u"), QString::number(::getuid()), QStringLiteral("-F0n")},
        kLsofSeconds);
    if (output.status != 0) return std::nullopt;
    return openPathsFromLsofFields(output.text);
}

bool isInUse(const QString& url, const std::optional<QStringList>& openFiles) {
    if (!openFiles) return true;
    // lsof's text comes decoded as UTF-8, with U+FFFD for each byte that is
    // not: compared in that form, a name that is not UTF-8 still matches
    // (and, at worst, a look-alike is kept too).
    const QString shown = platform::displayFileName(url);
    if (shown != url) {
        const QString shownInside = shown + u'/';
        for (const QString& open : *openFiles) {
            if (open == shown || open.startsWith(shownInside)) return true;
        }
    }
    const QString inside = url + u'/';
    for (const QString& open : *openFiles) {
        if (open == url || open.startsWith(inside)) return true;
    }
    return false;
}

}  // namespace CleanScanner
