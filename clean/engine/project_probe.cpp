#include "clean/engine/clean_probes.h"
#include "platform/file_name.h"
#include "clean/engine/clean_scanner.h"
#include "clean/engine/project_artifacts.h"
#include "clean/engine/project_roots.h"
#include "platform/cancellation.h"
#include "platform/clock.h"
#include "platform/directory_walk.h"
#include "platform/file_identity.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>

namespace CleanScanner::Probes {

namespace {

constexpr double kWalkSeconds = 5.0;
constexpr int kWalkEntries = 95000;
// Level 1 is a direct child of the root; nothing at level 7 or below is
// looked at.
constexpr qsizetype kFirstUnexaminedLevel = 7;

const QSet<QString>& artifactNames() {
    static const QSet<QString> names{
        QStringLiteral("target"),        QStringLiteral(".build"),      QStringLiteral("dist"),
        QStringLiteral("build"),         QStringLiteral(".next"),       QStringLiteral(".nuxt"),
        QStringLiteral(".expo"),         QStringLiteral(".turbo"),      QStringLiteral(".vite"),
        QStringLiteral(".parcel-cache"), QStringLiteral(".svelte-kit"), QStringLiteral(".angular"),
        QStringLiteral("node_modules"),  QStringLiteral("vendor"),      QStringLiteral("Pods"),
        QStringLiteral(".venv"),         QStringLiteral("venv"),        QStringLiteral("__pycache__"),
        QStringLiteral(".pytest_cache"), QStringLiteral(".mypy_cache"), QStringLiteral(".ruff_cache"),
        QStringLiteral(".tox"),          QStringLiteral(".dart_tool"),  QStringLiteral(".gradle"),
    };
    return names;
}

// Repositories' own stores, the Library of a bundle-like project and asset
// catalogues hold nothing the walk looks for.
const QSet<QString>& neverEntered() {
    static const QSet<QString> names{
        QStringLiteral(".git"), QStringLiteral(".hg"), QStringLiteral(".svn"), QStringLiteral("Library"),
        QStringLiteral("Assets.xcassets"),
    };
    return names;
}

bool isRealFolder(const QString& path) {
    const auto identity = FileIdentity::read(path);
    if (!identity || identity->kind != S_IFDIR) return false;
    return platform::resolvedFileName(path) == path;
}

QString decoded(std::string_view bytes) {
    return platform::fileNameText(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace

namespace {

// One walk through one root folder, counting against the location's shared
// limits. False when a limit stopped it.
bool walkRoot(Discovery& discovery, const QString& rootPath, double deadline, int& handled) {
    const std::string nativeRoot = platform::fileNameBytes(rootPath).toStdString();
    // Unreadable folders are passed over and the walk goes on.
    platform::DirectoryWalk walk(nativeRoot, {});
    platform::WalkItem item;
    while (walk.next(item)) {
        if (platform::isCurrentJobCancelled() || handled >= kWalkEntries || platform::uptime() > deadline)
            return false;
        handled += 1;
        const QString name = decoded(item.name);
        if (neverEntered().contains(name)) {
            walk.skipDescendants();
            continue;
        }
        const qsizetype level = std::count(item.path.begin() + static_cast<std::ptrdiff_t>(nativeRoot.size()),
                                           item.path.end(), '/');
        if (level >= kFirstUnexaminedLevel) {
            walk.skipDescendants();
            continue;
        }
        // Only real folders lead anywhere; links are never followed. This
        // system keeps no items in a cloud drive that only look present.
        if (item.statError != 0 || !S_ISDIR(item.st.st_mode)) {
            walk.skipDescendants();
            continue;
        }
        if (!artifactNames().contains(name)) continue;

        // An artifact folder is never searched for further artifacts.
        walk.skipDescendants();
        const QString path = decoded(item.path);
        const QString parent = path.left(path.lastIndexOf(u'/'));
        if (!isProjectArtifact(path, parent)) continue;
        discovery.add(FileURL{path}, displayPath(QDir::cleanPath(path)), CleanGroup::developer, CleanSafety::review,
                      std::nullopt, name, CleanRule::Project{QDir::cleanPath(parent)});
    }
    return true;
}

}  // namespace

void discoverProjects(Discovery& discovery, const QString& root) {
    const double deadline = platform::uptime() + kWalkSeconds;
    int handled = 0;
    for (const QString& rootPath : projectRootFolders(root)) {
        // A root that is itself a link, or lies below one, is not walked.
        if (!isRealFolder(rootPath)) continue;
        if (!walkRoot(discovery, rootPath, deadline, handled)) {
            discovery.projectScanLimited = true;
            return;
        }
    }
}

}  // namespace CleanScanner::Probes
