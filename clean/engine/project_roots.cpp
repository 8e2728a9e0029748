#include "clean/engine/project_roots.h"

#include "clean/engine/clean_scanner.h"
#include "platform/folder_listing.h"

#include <sys/stat.h>

namespace CleanScanner {

const QStringList& projectRoots() {
    // Both spellings of "Workspace": on a case-sensitive file system they
    // can be two folders.
    static const QStringList roots{
        QStringLiteral("Sites"),
        QStringLiteral("Developer"),
        QStringLiteral("Projects"),
        QStringLiteral("GitHub"),
        QStringLiteral("dev"),
        QStringLiteral("Code"),
        QStringLiteral("Documents/Codex"),
        QStringLiteral("www"),
        QStringLiteral("Workspace"),
        QStringLiteral("Repos"),
        QStringLiteral("Development"),
        QStringLiteral("workspace"),
        QStringLiteral("src"),
        QStringLiteral("Documents/GitHub"),
        QStringLiteral("Documents/Projects"),
    };
    return roots;
}

namespace {

// The home-relative paths of the folders whose components equal `components`
// without regard to case. Links are not folders here: a root reached
// through one is never walked.
QStringList caseBlindFolders(const QStringList& components) {
    const QString base = home() + u'/';
    QStringList found{QString()};
    for (const QString& component : components) {
        QStringList next;
        for (const QString& parent : found) {
            for (const platform::FolderChild& child : platform::listFolder(base + parent)) {
                if (child.statError != 0 || !S_ISDIR(child.st.st_mode)) continue;
                if (child.name.compare(component, Qt::CaseInsensitive) != 0) continue;
                next.append(parent.isEmpty() ? child.name : parent + u'/' + child.name);
            }
        }
        found = next;
    }
    return found;
}

// The entry whose location walks the folder at `relative`.
QString owningRoot(const QString& relative) {
    if (projectRoots().contains(relative)) return relative;
    for (const QString& root : projectRoots()) {
        if (relative.compare(root, Qt::CaseInsensitive) == 0) return root;
    }
    return {};
}

}  // namespace

QStringList projectRootFolders(const QString& root) {
    QStringList folders;
    for (const QString& relative : caseBlindFolders(root.split(u'/'))) {
        if (owningRoot(relative) == root) folders.append(home() + u'/' + relative);
    }
    return folders;
}

bool liesUnderAProjectRoot(const QString& path) {
    const QString base = home() + u'/';
    if (!path.startsWith(base)) return false;
    const QStringView relative = QStringView(path).mid(base.size());
    for (const QString& root : projectRoots()) {
        if (relative.startsWith(QString(root + u'/'), Qt::CaseInsensitive)) return true;
    }
    return false;
}

}  // namespace CleanScanner
