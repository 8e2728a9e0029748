#include "maintenance/task_behaviours.h"
#include "platform/file_name.h"
#include "maintenance/task_environment.h"

#include "platform/directory_walk.h"
#include "services/system_command.h"

#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <string>

namespace OptimizeTasks {

namespace {

const QString& plutil() {
    static const QString tool = QStringLiteral("/usr/bin/plutil");
    return tool;
}

// The regular files under `folder`, `depth` levels deep at most (1: the
// folder's own entries), whose names pass `include`; none when the folder
// cannot be opened.
std::optional<QStringList> includedFiles(const QString& folder, int depth,
                                         const std::function<bool(const QString&)>& include) {
    const std::string root = platform::fileNameBytes(folder).toStdString();
    bool rootUnreadable = false;
    platform::DirectoryWalk walk(root, [&](const std::string& path, int) { rootUnreadable |= path == root; });
    QStringList files;
    bool anyItem = false;
    platform::WalkItem item;
    while (walk.next(item)) {
        anyItem = true;
        const std::string_view relative = item.path.substr(root.size() + 1);
        const int level = 1 + static_cast<int>(std::count(relative.begin(), relative.end(), '/'));
        // Nothing below the deepest level is entered.
        if (level >= depth) walk.skipDescendants();
        const QString name = platform::fileNameText(QByteArray(item.name.data(), static_cast<qsizetype>(item.name.size())));
        if (!include(name)) continue;
        // Links are passed over: only the files themselves are examined.
        if (item.statError != 0 || !S_ISREG(item.st.st_mode)) continue;
        files.append(platform::fileNameText(QByteArray(item.path.data(), static_cast<qsizetype>(item.path.size()))));
    }
    if (rootUnreadable && !anyItem) return std::nullopt;
    return files;
}

// Finds the property-list files under `folder` that the system's checker
// rejects and moves them to the Trash. `label` is the plural noun of every
// message.
OptimizeOutcome repairPlists(const QString& folder, int depth, const QString& label,
                             const std::function<bool(const QString&)>& include) {
    const auto files = includedFiles(folder, depth, include);
    if (!files) return OptimizeOutcome::unchanged(QStringLiteral("No ") + label + QStringLiteral(" found"));
    // Only the checker can call a file damaged. Without it every check would
    // fail, and every file would go to the Trash as damaged.
    if (!files->isEmpty() && !toolAvailable(plutil()))
        return OptimizeOutcome::skipped(QStringLiteral("Property list checker unavailable"));

    QStringList damaged;
    for (const QString& file : *files) {
        // A file the checker rejects, also by running out of time, is damaged.
        if (SystemCommand::run(plutil(), {QStringLiteral("-lint"), QStringLiteral("-s"), file}, 3.0).status != 0)
            damaged.append(file);
    }
    int moved = 0;
    for (const QString& file : std::as_const(damaged)) {
        if (moveToTrash(file)) ++moved;
    }
    if (moved > 0)
        return OptimizeOutcome::applied(QStringLiteral("Moved %1 damaged %2 to Trash").arg(moved).arg(label));
    if (!damaged.isEmpty()) return OptimizeOutcome::failed(QStringLiteral("Could not move damaged ") + label);
    return OptimizeOutcome::unchanged(QStringLiteral("All ") + label + QStringLiteral(" are valid"));
}

QString extensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.mid(dot + 1) : QString();
}

}  // namespace

OptimizeOutcome repairPreferences() {
    // The system's own preference files are never examined.
    return repairPlists(homeItem(QStringLiteral("Library/Preferences")), 1, QStringLiteral("preference files"),
                        [](const QString& name) {
                            return name.endsWith(QStringLiteral(".plist")) &&
                                   !name.startsWith(QStringLiteral("com.apple.")) &&
                                   !name.startsWith(QStringLiteral(".GlobalPreferences"));
                        });
}

OptimizeOutcome repairSharedLists() {
    return repairPlists(homeItem(QStringLiteral("Library/Application Support/com.apple.sharedfilelist")), 3,
                        QStringLiteral("lists"), [](const QString& name) {
                            const QString extension = extensionOf(name);
                            return (extension == QStringLiteral("sfl2") || extension == QStringLiteral("sfl3") ||
                                    extension == QStringLiteral("sfl4")) &&
                                   !name.contains(QStringLiteral("ApplicationRecentDocuments"));
                        });
}

}  // namespace OptimizeTasks
