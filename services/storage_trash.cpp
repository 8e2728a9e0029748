/*
 * Decides whether measured entries may go to the Trash, moves those that pass, and puts the
 * outcome into words. check() compares an entry's recorded identity with the item on disk, refuses
 * links, the home folder and the root, and then applies the rule of the chosen mode. validate()
 * returns only that verdict, while trash() checks again before each move and hands the recorded
 * identity to the mover, so it does not depend on an earlier validate().
 */
#include "services/storage_trash.h"
#include "platform/file_name.h"

#include "services/storage_ai.h"
#include "services/storage_listing.h"

#include "platform/application_bundles.h"
#include "platform/standard_folders.h"
#include "platform/system_root.h"
#include "platform/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>

namespace Storage {

namespace {

constexpr double kConversationMinimumAge = 2592000;  // 30 days

// The standard form of a path: "." and ".." resolved by text, no doubled or
// trailing separators.
QString standardPath(const QString& path) { return QDir::cleanPath(path); }

// A dot in first place begins a hidden name, not an extension: ".app" gives an empty string, while
// "a.b.app" gives "app".
QString extensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.mid(dot + 1) : QString();
}

// The home folders whose items the Analyze page may move: the eight by
// their English names, and the user's own folders where the desktop names
// them otherwise (user-dirs.dirs), Movies being the Videos folder there.
QStringList analysisFolders(const QString& homePath) {
    QStringList folders;
    for (const char* folder : {"Desktop", "Documents", "Downloads", "Movies", "Music", "Pictures", "Developer",
                               "Projects"})
        folders.append(homePath + u'/' + QLatin1String(folder));
    using platform::StandardFolder;
    for (const StandardFolder kind : {StandardFolder::desktop, StandardFolder::documents, StandardFolder::downloads,
                                      StandardFolder::videos, StandardFolder::music, StandardFolder::pictures}) {
        // A folder that repeats one of the eight does no harm, since the list is only searched for
        // a match.
        if (const std::optional<QString> folder = platform::standardFolderInHome(kind)) folders.append(*folder);
    }
    return folders;
}

bool analysisAllows(const QString& path, const QString& homePath) {
    const QStringList folders = analysisFolders(homePath);
    // The added slash makes this match items below a folder only: "Documents" itself and a sibling
    // such as "Documents2" both fail.
    const bool inside = std::any_of(folders.cbegin(), folders.cend(),
                                    [&](const QString& folder) { return path.startsWith(folder + u'/'); });
    if (!inside) return false;
    const QStringList components = path.split(u'/', Qt::SkipEmptyParts);
    // Ancestors are tested as well as the item, so nothing inside a .git folder or an application
    // bundle can be moved by itself in this mode.
    for (const QString& component : components) {
        if (component == QStringLiteral(".git") || component.endsWith(QStringLiteral(".app"))) return false;
    }
    // Only the item's own name is tested for a leading dot: Documents/.cache is refused, but
    // Documents/.cache/x passes.
    return !components.last().startsWith(u'.');
}

bool bundleAllows(const QString& path, const QString& homePath) {
    const bool inApplications = path.startsWith(platform::systemPath(QStringLiteral("/Applications")) + u'/') ||
                                path.startsWith(homePath + QStringLiteral("/Applications/"));
    if (!inApplications || extensionOf(lastPathComponent(path)) != QStringLiteral("app")) return false;
    // The bundle paths are cleaned because `path` already is; a trailing slash would otherwise
    // hide a match and let a running application through.
    if (standardPath(platform::ownBundlePath()) == path) return false;
    for (const QString& running : platform::runningApplicationBundles()) {
        if (standardPath(running) == path) return false;
    }
    return true;
}

// Compares the direct parent, not a prefix: Library/Caches/x passes, while Library/Caches/x/y does
// not.
bool leftoverAllows(const QString& path, const QString& homePath) {
    const QString parent = QFileInfo(path).path();
    for (const QString& root : leftoverRoots()) {
        if (parent == homePath + u'/' + root) return true;
    }
    return false;
}

// Takes the kind from the recorded identity, which check() has already matched to the disk, but
// reads the date afresh. A conversation written to since the scan is thus judged by its new date,
// and one whose attributes cannot be read is refused.
bool conversationAllows(const QString& path, const FileIdentity& recorded) {
    if (recorded.kind != S_IFREG || !isConversationFile(path)) return false;
    struct stat st {};
    if (::lstat(platform::fileNameBytes(path).constData(), &st) != 0) return false;
    return modificationTime(st) < wallClockNow() - kConversationMinimumAge;
}

bool modeAllows(TrashMode mode, const QString& path, const QString& homePath, const FileIdentity& recorded) {
    switch (mode) {
    case TrashMode::analysis:
        return analysisAllows(path, homePath);
    case TrashMode::bundle:
        return bundleAllows(path, homePath);
    case TrashMode::leftover:
        return leftoverAllows(path, homePath);
    case TrashMode::conversation:
        return conversationAllows(path, recorded);
    }
    // A mode without a case above is refused.
    return false;
}

// The checked path that may be moved, or the refusal.
struct Checked {
    // Filled in for a refusal too; it may be moved only when `error` is empty.
    QString path;
    std::optional<StorageError> error;
};

Checked check(const DiskEntry& entry, TrashMode mode) {
    const QString path = standardPath(entry.url);
    const QString homePath = standardPath(home());
    const std::optional<FileIdentity> current = FileIdentity::read(path);
    // Presence is tested before either identity is dereferenced, so this order must stay. An entry
    // without a recorded identity, a vanished item, and anything but a folder or regular file are
    // also reported as changed.
    if (!entry.identity || !current || *current != *entry.identity ||
        (entry.identity->kind != S_IFDIR && entry.identity->kind != S_IFREG))
        return {path, StorageError::changed};
    if (passesThroughLink(path)) return {path, StorageError::protected_};
    if (path == homePath || path == QStringLiteral("/")) return {path, StorageError::protected_};
    if (!modeAllows(mode, path, homePath, *entry.identity)) return {path, StorageError::protected_};
    return {path, std::nullopt};
}

}  // namespace

const QStringList& leftoverRoots() {
    // Library/Preferences/ByHost needs its own row although its parent is listed, because
    // leftoverAllows() looks at the direct parent only. The list is built on first use and lives
    // until the program ends, so the returned reference stays valid.
    static const QStringList roots{
        QStringLiteral("Library/Caches"),
        QStringLiteral("Library/Logs"),
        QStringLiteral("Library/Preferences"),
        QStringLiteral("Library/Preferences/ByHost"),
        QStringLiteral("Library/Application Support"),
        QStringLiteral("Library/Saved Application State"),
        QStringLiteral("Library/Containers"),
        QStringLiteral("Library/Group Containers"),
        QStringLiteral("Library/WebKit"),
        QStringLiteral("Library/HTTPStorages"),
        QStringLiteral("Library/Cookies"),
        QStringLiteral("Library/Application Scripts"),
        QStringLiteral("Library/Autosave Information"),
        QStringLiteral("Library/LaunchAgents"),
    };
    return roots;
}

std::optional<StorageError> validate(const DiskEntry& entry, TrashMode mode) { return check(entry, mode).error; }

OperationResult trash(const QList<DiskEntry>& entries, TrashMode mode) {
    OperationResult result;
    for (const DiskEntry& entry : entries) {
        // The path that was checked is the path that moves: the entry's own
        // text could name another item where ".." follows a link.
        const Checked checked = check(entry, mode);
        QString reason;
        if (checked.error) {
            reason = description(*checked.error);
        } else {
            // Moved only if the item is still the one measured, reached
            // without links, and not the root of a mount.
            const platform::TrashMove move = platform::moveToTrash(checked.path, entry.identity);
            if (move.moved) {
                result.completed += 1;
                continue;
            }
            // With no refusal the move itself failed, and the mover's own error text is shown.
            // Refusals reuse the wording of check(), so a changed or linked item reads the same
            // whichever stage caught it.
            switch (move.refusal) {
            case platform::ItemRefusal::none: reason = move.error; break;
            case platform::ItemRefusal::changed: reason = description(StorageError::changed); break;
            case platform::ItemRefusal::linked:
            case platform::ItemRefusal::mountPoint: reason = description(StorageError::protected_); break;
            }
        }
        result.failures.append(entry.name + QStringLiteral(": ") + reason);
        // A bundle run ends at its first failure: later entries are neither tried nor listed, so
        // `completed` plus the failures can be fewer than the entries. Other modes go on to the
        // next entry.
        if (mode == TrashMode::bundle) break;
    }
    return result;
}

}  // namespace Storage

QString description(StorageError error) {
    switch (error) {
    case StorageError::changed:
        return QStringLiteral("The item has changed since the scan. Refresh and review it again.");
    case StorageError::protected_:
        return QStringLiteral("This location is protected, linked, or currently in use.");
    case StorageError::inUse:
        return QStringLiteral(
            "A running process has files open here. Stop it (for example a dev server) and try again.");
    case StorageError::tracked:
        return QStringLiteral("Git tracks files in this folder, so it is not a build artifact.");
    case StorageError::secrets:
        return QStringLiteral("Holds a repository, .env or key file, so it was kept.");
    }
    return {};
}

// The count comes first and each failure follows on its own line. Only exactly 1 takes the
// singular, so a run that moved nothing begins "0 items moved to Trash."
QString OperationResult::message() const {
    QString text = QString::number(completed) + (completed == 1 ? QStringLiteral(" item") : QStringLiteral(" items")) +
                   QStringLiteral(" moved to Trash.");
    for (const QString& failure : failures) text += u'\n' + failure;
    return text;
}
