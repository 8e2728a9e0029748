#include "platform/file_name.h"
#include "platform/running_programs.h"

#include "platform/application_bundles.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace platform {

QSet<QString> runningProgramNames() {
    QSet<QString> names;
    const QByteArray root = platform::fileNameBytes(processTableRoot());
    DIR* table = ::opendir(root.constData());
    if (!table) return names;
    const uid_t user = ::getuid();
    while (const dirent* entry = ::readdir(table)) {
        if (!isProcessId(entry->d_name)) continue;
        const std::string process = root.toStdString() + '/' + entry->d_name;
        struct stat st {};
        if (::stat(process.c_str(), &st) != 0 || st.st_uid != user) continue;
        char target[PATH_MAX];
        const ssize_t length = ::readlink((process + "/exe").c_str(), target, sizeof target - 1);
        if (length <= 0) continue;
        QByteArray path(target, length);
        // An executable replaced since it started (an update) is still the
        // same program.
        if (path.endsWith(" (deleted)")) path.chop(10);
        const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
        if (!name.isEmpty()) names.insert(platform::fileNameText(name));
    }
    ::closedir(table);
    return names;
}

}  // namespace platform
