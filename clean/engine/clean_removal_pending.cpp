// Definitions that the removal calls but that belong beside the probes and
// the system-log walk. They stand here only until those files arrive, and
// go then; the tests of the removal hold for the definitions that replace
// them. Until then the system logs are never removed: that removal needs
// the privileged script, and without it the logs stay.

#include "clean/engine/clean_scanner.h"
#include "clean/engine/orphaned_data.h"
#include "clean/engine/project_artifacts.h"
#include "clean/engine/project_roots.h"
#include "clean/engine/simulator_devices.h"
#include "clean/engine/system_logs.h"

#include "platform/file_identity.h"
#include "platform/property_list.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace CleanSystemLogs {

// To the caller any text means failure, because only an empty result says that every file was
// removed. The list is not looked at, so an empty list gets the same message.
std::optional<QString> remove(const QList<SystemLogFile>&) {
    return QStringLiteral("The system logs could not be removed.");
}

}  // namespace CleanSystemLogs

namespace CleanScanner {

namespace {

// QFileInfo::exists follows links, so a marker that is a link to nothing counts as absent, while a
// folder with a marker's name counts as present.
bool anyExists(const QString& folder, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (QFileInfo::exists(folder + u'/' + QLatin1String(name))) return true;
    }
    return false;
}

}  // namespace

// The set is built at the first call and lives until the program ends, so callers may keep the
// reference. It goes by name alone; the marker that ties such a folder to a project is looked for
// in isProjectArtifact.
const QSet<QString>& dependencyFolders() {
    static const QSet<QString> names{QStringLiteral("node_modules"), QStringLiteral("vendor"),
                                     QStringLiteral("Pods"),         QStringLiteral(".venv"),
                                     QStringLiteral("venv"),         QStringLiteral(".build")};
    return names;
}

// Three gates in turn: the folder lies directly in `parent`, it lies below a project root, and a
// marker file shows which tool made it. A "target" beside a Cargo.toml passes; the same folder
// with neither Cargo.toml nor pom.xml beside it does not.
bool isProjectArtifact(const QString& url, const QString& parent) {
    const QString path = QDir::cleanPath(url);
    // Both sides are cleaned so that a trailing slash or a ".." cannot make equal folders differ.
    // The comparison is by text and resolves no links.
    if (QDir::cleanPath(QFileInfo(path).path()) != QDir::cleanPath(parent)) return false;
    bool underRoot = false;
    // Roots are relative to the home folder. The closing slash keeps a root "Projects" from
    // matching "Projects2", and keeps the root itself from passing as an artifact.
    for (const QString& root : projectRoots()) underRoot = underRoot || path.startsWith(home() + u'/' + root + u'/');
    if (!underRoot) return false;

    const QString name = QFileInfo(path).fileName();
    // Each name returns at once with its own markers, so a known name without its marker is
    // refused and never tried against a later group.
    if (name == QStringLiteral("target")) return anyExists(parent, {"Cargo.toml", "pom.xml"});
    if (name == QStringLiteral(".build")) return anyExists(parent, {"Package.swift"});
    static const QSet<QString> javaScript{
        QStringLiteral("dist"),  QStringLiteral(".next"),         QStringLiteral(".nuxt"),
        QStringLiteral(".expo"), QStringLiteral(".turbo"),        QStringLiteral(".vite"),
        QStringLiteral(".parcel-cache"), QStringLiteral(".svelte-kit"), QStringLiteral(".angular"),
        QStringLiteral("node_modules")};
    if (javaScript.contains(name)) return anyExists(parent, {"package.json"});
    if (name == QStringLiteral("vendor")) return anyExists(parent, {"composer.json"});
    if (name == QStringLiteral("Pods")) return anyExists(parent, {"Podfile"});
    // A virtual environment carries its marker inside itself, so `path` is searched here and not
    // `parent`.
    if (name == QStringLiteral(".venv") || name == QStringLiteral("venv")) return anyExists(path, {"pyvenv.cfg"});
    static const QSet<QString> python{QStringLiteral("__pycache__"), QStringLiteral(".pytest_cache"),
                                      QStringLiteral(".mypy_cache"), QStringLiteral(".ruff_cache"),
                                      QStringLiteral(".tox")};
    if (python.contains(name)) return anyExists(parent, {"pyproject.toml", "setup.py", "requirements.txt", "tox.ini"});
    if (name == QStringLiteral(".dart_tool")) return anyExists(parent, {"pubspec.yaml"});
    if (name == QStringLiteral(".gradle"))
        return anyExists(parent, {"build.gradle", "build.gradle.kts", "settings.gradle"});
    // Many tools name their output "build", so any one of their project files beside it is enough.
    if (name == QStringLiteral("build"))
        return anyExists(parent, {"package.json", "Cargo.toml", "Package.swift", "build.gradle", "build.gradle.kts",
                                  "settings.gradle", "CMakeLists.txt", "pyproject.toml", "go.mod", "pom.xml"});
    return false;
}

// Matches in both directions at a dot: for com.x.app, a known com.x or com.x.app.helper counts as
// installed, but com.x.apple does not. A running application counts even when `known` lacks it.
bool isInstalled(const QString& identifier, const QStringList& known, const QList<CleanActiveApp>& active) {
    if (running(identifier, active)) return true;
    const QString wanted = identifier.toLower();
    for (const QString& id : known) {
        const QString installed = id.toLower();
        if (installed == wanted || installed.startsWith(wanted + u'.') || wanted.startsWith(installed + u'.'))
            return true;
    }
    return false;
}

// Gives a name only while the device's plist has state 1. addSimulatorData skips a device without
// a name, so this check decides whether its data is offered at all.
std::optional<QString> simulatorName(const QString& device) {
    const QString file = device + QStringLiteral("/device.plist");
    const std::optional<FileIdentity> identity = FileIdentity::read(file);
    if (!identity || identity->kind != S_IFREG) return std::nullopt;
    platform::PlistLimits limits;
    limits.maxBytes = 999999;
    const std::optional<platform::PlistValue> plist = platform::readPropertyListFile(file, limits);
    if (!plist || !plist->dictionary()) return std::nullopt;
    const platform::PlistValue* state = plist->value(u"state");
    if (!state || state->integer() != 1) return std::nullopt;
    const std::optional<QString> name = plist->stringValue(u"name");
    if (!name) return std::nullopt;
    QString version;
    if (const std::optional<QString> runtime = plist->stringValue(u"runtime")) {
        // For a runtime ending in ".iOS-17-2" the last part is "iOS-17-2", then "iOS 17-2", then
        // "iOS 17.2". "iOS-" has to go first, or its hyphen would become a dot as well.
        const QStringList parts = runtime->split(u'.', Qt::SkipEmptyParts);
        if (!parts.isEmpty()) {
            version = parts.last();
            version.replace(QStringLiteral("iOS-"), QStringLiteral("iOS "));
            version.replace(u'-', u'.');
        }
    }
    // A missing or empty runtime costs only the suffix: "iPhone 15 on iOS 17.2" becomes "iPhone
    // 15".
    return version.isEmpty() ? *name : *name + QStringLiteral(" on ") + version;
}

}  // namespace CleanScanner
