/*
 * Recognises build and dependency folders by their name together with a file that shows which kind
 * of project made them. isProjectArtifact checks the path as text first, then looks the name up in
 * a table and asks the disk whether one of the listed files exists. The tables are built on first
 * use and stay constant afterwards.
 */
#include "clean/engine/project_artifacts.h"
#include "platform/file_name.h"

#include "clean/engine/project_roots.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <sys/stat.h>

namespace CleanScanner {

namespace {

// Which files beside an artifact folder (or, for a virtual environment,
// inside it) show that the project made it.
struct Evidence {
    // Any one of these is enough; they are not all required.
    QStringList files;
    // True makes the files be looked for in the artifact folder, false in its parent.
    bool inside = false;
};

const QHash<QString, Evidence>& evidenceByName() {
    // The lambda runs once, on the first call; C++ makes the initialisation of a local static safe
    // between threads.
    static const QHash<QString, Evidence> table = [] {
        QHash<QString, Evidence> evidence;
        const Evidence packageJson{{QStringLiteral("package.json")}};
        for (const char* name : {"dist", ".next", ".nuxt", ".expo", ".turbo", ".vite", ".parcel-cache", ".svelte-kit",
                                 ".angular", "node_modules"})
            evidence.insert(QString::fromLatin1(name), packageJson);
        const Evidence python{{QStringLiteral("pyproject.toml"), QStringLiteral("setup.py"),
                               QStringLiteral("requirements.txt"), QStringLiteral("tox.ini")}};
        for (const char* name : {"__pycache__", ".pytest_cache", ".mypy_cache", ".ruff_cache", ".tox"})
            evidence.insert(QString::fromLatin1(name), python);
        const Evidence virtualEnvironment{{QStringLiteral("pyvenv.cfg")}, true};
        evidence.insert(QStringLiteral(".venv"), virtualEnvironment);
        evidence.insert(QStringLiteral("venv"), virtualEnvironment);
        evidence.insert(QStringLiteral("target"), Evidence{{QStringLiteral("Cargo.toml"), QStringLiteral("pom.xml")}});
        evidence.insert(QStringLiteral(".build"), Evidence{{QStringLiteral("Package.swift")}});
        evidence.insert(QStringLiteral("vendor"), Evidence{{QStringLiteral("composer.json")}});
        evidence.insert(QStringLiteral("Pods"), Evidence{{QStringLiteral("Podfile")}});
        evidence.insert(QStringLiteral(".dart_tool"), Evidence{{QStringLiteral("pubspec.yaml")}});
        evidence.insert(QStringLiteral(".gradle"),
                        Evidence{{QStringLiteral("build.gradle"), QStringLiteral("build.gradle.kts"),
                                  QStringLiteral("settings.gradle")}});
        // Many kinds of projects use the name "build", so any project marker confirms it, be it
        // CMakeLists.txt or go.mod.
        evidence.insert(QStringLiteral("build"), Evidence{markers()});
        return evidence;
    }();
    return table;
}

// Whether something exists at `path`, a link counting by what it points to.
bool exists(const QString& path) {
    struct stat st {};
    // Any failure of stat counts as absent, including a link whose target is gone.
    return ::stat(platform::fileNameBytes(path).constData(), &st) == 0;
}

}  // namespace

// The list also serves as the evidence for "build" folders, so a name added here makes more of
// them count as artifacts.
const QStringList& markers() {
    static const QStringList list{
        QStringLiteral("package.json"),     QStringLiteral("Cargo.toml"),      QStringLiteral("Package.swift"),
        QStringLiteral("build.gradle"),     QStringLiteral("build.gradle.kts"), QStringLiteral("settings.gradle"),
        QStringLiteral("CMakeLists.txt"),   QStringLiteral("pyproject.toml"),  QStringLiteral("go.mod"),
        QStringLiteral("pom.xml"),
    };
    return list;
}

const QSet<QString>& dependencyFolders() {
    static const QSet<QString> names{
        QStringLiteral("node_modules"), QStringLiteral("vendor"), QStringLiteral("Pods"),
        QStringLiteral(".venv"),        QStringLiteral("venv"),   QStringLiteral(".build"),
    };
    return names;
}

bool isProjectArtifact(const QString& path, const QString& parent) {
    // Cleaning drops a trailing slash; otherwise "app/dist/" would give an empty name after the
    // last "/".
    const QString folder = QDir::cleanPath(path);
    const qsizetype slash = folder.lastIndexOf(u'/');
    // The parent must be the direct holder: for ".../app/dist" only ".../app" passes, not a folder
    // further up.
    if (slash < 0 || QDir::cleanPath(folder.left(slash)) != QDir::cleanPath(parent)) return false;
    if (!liesUnderAProjectRoot(path)) return false;

    // The lookup respects case, so "Dist" has no row and is refused like any unknown name.
    const auto evidence = evidenceByName().constFind(folder.mid(slash + 1));
    if (evidence == evidenceByName().constEnd()) return false;
    // For ".venv" this leads to ".venv/pyvenv.cfg", for "dist" to the "package.json" beside it.
    const QString base = evidence->inside ? path : parent;
    for (const QString& file : evidence->files) {
        if (exists(base + u'/' + file)) return true;
    }
    return false;
}

}  // namespace CleanScanner
