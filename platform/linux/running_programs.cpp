#include "platform/file_name.h"
#include "platform/running_programs.h"

#include "platform/application_bundles.h"
#include "platform/linux/kernel_file.h"
#include "platform/linux/running_application_text.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

namespace platform {

namespace {

// Calls `visit` with the folder of each of this user's processes in the
// process table.
template <typename Visit>
void forEachOwnProcess(Visit visit) {
    const QByteArray root = platform::fileNameBytes(processTableRoot());
    DIR* table = ::opendir(root.constData());
    if (!table) return;
    const uid_t user = ::getuid();
    while (const dirent* entry = ::readdir(table)) {
        if (!isProcessId(entry->d_name)) continue;
        const std::string process = root.toStdString() + '/' + entry->d_name;
        struct stat st {};
        if (::stat(process.c_str(), &st) != 0 || st.st_uid != user) continue;
        visit(process);
    }
    ::closedir(table);
}

// The path of a process's executable, none when it cannot be read. An
// executable replaced since it started (an update) is still the same
// program.
std::optional<QByteArray> executable(const std::string& process) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink((process + "/exe").c_str(), target, sizeof target - 1);
    if (length <= 0) return std::nullopt;
    QByteArray path(target, length);
    if (path.endsWith(" (deleted)")) path.chop(10);
    return path;
}

// A path as the rest of the system spells it: links resolved where it can
// be, since an image may have been started through a linked folder.
QString resolved(const QByteArray& path) {
    char target[PATH_MAX];
    if (::realpath(path.constData(), target)) return platform::fileNameText(target);
    return platform::fileNameText(path);
}

}  // namespace

QSet<QString> runningProgramNames() {
    QSet<QString> names;
    forEachOwnProcess([&names](const std::string& process) {
        const std::optional<QByteArray> path = executable(process);
        if (!path) return;
        const QByteArray name = path->mid(path->lastIndexOf('/') + 1);
        if (!name.isEmpty()) names.insert(platform::fileNameText(name));
    });
    return names;
}

QSet<QString> runningAppImages() {
    QSet<QString> images;
    forEachOwnProcess([&images](const std::string& process) {
        // The AppImage runtime runs the program from a mount of the image
        // and names the image itself in the program's environment.
        const QString folder = platform::fileNameText(QByteArray::fromStdString(process));
        if (const auto environ = kernel::readKernelFile(folder + QStringLiteral("/environ"), 1 << 20)) {
            const std::optional<QByteArray> image = proc::environmentValue(*environ, "APPIMAGE");
            if (image && image->startsWith('/')) images.insert(resolved(*image));
        }
        const std::optional<QByteArray> path = executable(process);
        if (path && path->toLower().endsWith(".appimage")) images.insert(resolved(*path));
    });
    return images;
}

}  // namespace platform
