#include "clean/engine/system_logs.h"
#include "platform/file_name.h"

#include "clean/engine/path_names.h"
#include "platform/directory_walk.h"
#include "platform/file_store.h"
#include "platform/open_files.h"
#include "platform/system_root.h"
#include "services/admin_shell.h"

#include <QFile>
#include <QSet>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>

namespace CleanSystemLogs {

namespace {

// Eight days: a log rotated this long ago is not being written any more.
constexpr double kMinimumAgeSeconds = 691200;
// Level 1 is a direct child of the folder; folders at level 3 are not
// entered, so files lie at most three levels down.
constexpr qsizetype kDeepestEnteredLevel = 2;
constexpr double kRemovalSeconds = 300;

const QString kChangedSinceScan = QStringLiteral("A log file changed after the scan. Scan again to review it.");
const QString kNotRemoved = QStringLiteral("A system log changed or could not be removed.");

double nowSinceEpoch() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The same four numbers, in the same form, that GNU stat prints for
// "%d:%i:%Y:%s", which the removal script compares against. The device is
// the whole dev_t, as stat prints it.
QString fingerprint(const struct stat& st) {
    return QStringLiteral("%1:%2:%3:%4")
        .arg(static_cast<qulonglong>(st.st_dev))
        .arg(static_cast<qulonglong>(st.st_ino))
        .arg(static_cast<qlonglong>(st.st_mtime))
        .arg(static_cast<qlonglong>(st.st_size));
}

// The old regular log file at `path` inside the folder, read with one lstat;
// none when any test fails.
std::optional<SystemLogFile> candidate(const QString& path) {
    const QStringList folders = roots();
    if (std::none_of(folders.cbegin(), folders.cend(),
                     [&](const QString& folder) { return path.startsWith(folder + u'/'); }))
        return std::nullopt;
    if (path.contains(QStringLiteral(".."))) return std::nullopt;
    if (path.contains(u'\n')) return std::nullopt;
    const QString extension = CleanScanner::pathExtension(path);
    if (extension != u"log" && extension != u"gz" && extension != u"asl") return std::nullopt;
    // No link and no "." or ".." anywhere in the folder part.
    const QString parent = path.left(path.lastIndexOf(u'/'));
    if (platform::resolvedFileName(parent) != parent) return std::nullopt;
    struct stat st {};
    if (::lstat(platform::fileNameBytes(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    if (static_cast<double>(st.st_mtime) > nowSinceEpoch() - kMinimumAgeSeconds) return std::nullopt;
    return SystemLogFile{path, static_cast<std::int64_t>(st.st_blocks) * 512, fingerprint(st)};
}

QString shellQuoted(const QString& text) {
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

// Run as root with the path/fingerprint pairs as its arguments. It trusts
// nothing it is given: each path must still lie in one of the folders, end
// like a log, sit in a folder reached without links, be the very file that
// was scanned and be held open by no process (root sees them all) before it
// is removed. A pair that fails is kept and the others go on.
QString removalScript() {
    const QStringList folders = roots();
    return QStringLiteral("set -eu\n"
                          "root=%1\n"
                          "linuxroot=%3\n"
                          "failures=0\n"
                          "held=$(/usr/bin/find /proc/[0-9]*/fd -mindepth 1 -maxdepth 1 -type l -printf '%l\\n' "
                          "2>/dev/null || true)\n"
                          "while [ \"$#\" -ge 2 ]; do\n"
                          "    path=\"$1\"\n"
                          "    expected=\"$2\"\n"
                          "    shift 2\n"
                          "    case \"$path\" in \"$root\"/*|\"$linuxroot\"/*) ;; *) failures=1; continue ;; esac\n"
                          "    case \"$path\" in *..*) failures=1; continue ;; esac\n"
                          "    case \"$path\" in *.log|*.gz|*.asl) ;; *) failures=1; continue ;; esac\n"
                          "    if printf '%s\\n' \"$held\" | /bin/grep -Fxq -- \"$path\"; then failures=1; continue; fi\n"
                          "    parent=${path%/*}\n"
                          "    leaf=${path##*/}\n"
                          "    if ! (\n"
                          "        cd -P \"$parent\" &&\n"
                          "        [ \"$(pwd -P)\" = \"$parent\" ] &&\n"
                          "        [ -f \"./$leaf\" ] && [ ! -L \"./$leaf\" ] &&\n"
                          "        [ \"$(/usr/bin/stat -c '%d:%i:%Y:%s' \"./$leaf\")\" = \"$expected\" ] &&\n"
                          "        /bin/rm \"./$leaf\"\n"
                          "    ); then\n"
                          "        failures=1\n"
                          "    fi\n"
                          "done\n"
                          "[ \"$failures\" = 0 ] || { echo \"%2\" >&2; exit 1; }")
        .arg(shellQuoted(folders[0]), kNotRemoved, shellQuoted(folders[1]));
}

}  // namespace

QString root() { return platform::systemPath(QStringLiteral("/private/var/log")); }

QStringList roots() { return {root(), platform::systemPath(QStringLiteral("/var/log"))}; }

QString scannedFolderName() {
    return platform::isFolder(root()) ? QStringLiteral("/private/var/log") : QStringLiteral("/var/log");
}

QString rootOf(const QList<SystemLogFile>& files) {
    for (const QString& folder : roots()) {
        if (!files.isEmpty() && files.first().url.startsWith(folder + u'/')) return folder;
    }
    return root();
}

QList<SystemLogFile> scan() {
    // Every process's open files are read below: not for nothing.
    const QStringList folders = roots();
    if (std::none_of(folders.cbegin(), folders.cend(), platform::isFolder)) return {};
    // A rotated log that a daemon still holds open is not done with.
    const QSet<QString> held = platform::heldOpenFiles();
    QList<SystemLogFile> files;
    QSet<QString> seen;
    for (const QString& folder : folders) {
        const std::string nativeRoot = platform::fileNameBytes(folder).toStdString();
        // Errors are passed over: an unreadable folder only gives fewer files.
        platform::DirectoryWalk walk(nativeRoot, {});
        platform::WalkItem item;
        while (walk.next(item)) {
            const qsizetype level =
                std::count(item.path.begin() + static_cast<std::ptrdiff_t>(nativeRoot.size()), item.path.end(), '/');
            if (level > kDeepestEnteredLevel) walk.skipDescendants();
            const QString path =
                platform::fileNameText(QByteArray(item.path.data(), static_cast<qsizetype>(item.path.size())));
            if (held.contains(path)) continue;
            auto file = candidate(path);
            // On a system where one folder is a link to the other, each file
            // is taken once, by its first name.
            if (!file || seen.contains(file->fingerprint)) continue;
            seen.insert(file->fingerprint);
            files.append(*file);
        }
    }
    return files;
}

std::optional<QString> remove(const QList<SystemLogFile>& files) {
    if (files.isEmpty()) return kChangedSinceScan;
    // Every file is checked before anything is removed or any prompt shown:
    // one changed file stops the whole batch.
    QStringList arguments;
    for (const SystemLogFile& file : files) {
        const std::optional<SystemLogFile> now = candidate(file.url);
        if (!now || now->fingerprint != file.fingerprint) return kChangedSinceScan;
        arguments << file.url << file.fingerprint;
    }
    // Asking for a password to run a script that cannot work helps no one.
    if (!AdminShell::missingPrograms({QStringLiteral("/bin/sh"), QStringLiteral("/usr/bin/stat"),
                                      QStringLiteral("/bin/rm"), QStringLiteral("/usr/bin/find"),
                                      QStringLiteral("/bin/grep")})
             .isEmpty())
        return kNotRemoved;
    const SystemCommand::Output output = AdminShell::run(removalScript(), arguments, kRemovalSeconds);
    if (output.status != 0) return output.text;
    return std::nullopt;
}

}  // namespace CleanSystemLogs
