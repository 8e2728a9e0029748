/*
 * Collects the absolute link targets that the descriptors of running processes point to, by
 * walking the numbered folders of the process table and reading each link in their fd folders. A
 * file held through several descriptors appears once in the set. An unreadable process table gives
 * an empty set, just as when nothing is held.
 */
#include "platform/file_name.h"
#include "platform/open_files.h"

#include "platform/application_bundles.h"

#include <QFile>

#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace platform {

QSet<QString> heldOpenFiles() {
    QSet<QString> files;
    const std::string root = platform::fileNameBytes(processTableRoot()).toStdString();
    DIR* processes = ::opendir(root.c_str());
    if (!processes) return files;
    while (const dirent* process = ::readdir(processes)) {
        if (!isProcessId(process->d_name)) continue;
        const std::string folder = root + '/' + process->d_name + "/fd";
        // A process that cannot be looked into, or has ended, holds nothing
        // that can be seen.
        DIR* descriptors = ::opendir(folder.c_str());
        if (!descriptors) continue;
        while (const dirent* descriptor = ::readdir(descriptors)) {
            if (!isProcessId(descriptor->d_name)) continue;
            char target[PATH_MAX];
            const std::string link = folder + '/' + descriptor->d_name;
            const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
            // Pipes and sockets read as text such as "pipe:[42]", with no leading slash, so they
            // drop out here.
            if (length <= 0 || target[0] != '/') continue;
            files.insert(platform::fileNameText(QByteArray(target, length)));
        }
        ::closedir(descriptors);
    }
    ::closedir(processes);
    return files;
}

}  // namespace platform
