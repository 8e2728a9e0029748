#include "platform/item_removal.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

namespace {

struct Failure {
    std::string path;
    int error = 0;
};

std::string lastComponent(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

QString reason(const Failure& failure) {
    return QStringLiteral("\u201C%1\u201D could not be removed: %2.")
        .arg(QFile::decodeName(lastComponent(failure.path).c_str()),
             QString::fromLocal8Bit(std::strerror(failure.error)));
}

// The names in the folder open at `fd`, read in full before anything is
// removed, so the listing never changes under its own reader.
bool listNames(int fd, std::vector<std::string>& names, int& error) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        error = errno;
        return false;
    }
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        error = errno;
        ::close(copy);
        return false;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) break;
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        names.emplace_back(name);
    }
    error = errno;
    ::closedir(dir);
    return error == 0;
}

// Removes everything inside the folder open at `fd`; `path` names it in a
// failure. Each folder met is opened relative to its parent without
// following a link, so the walk never leaves the tree.
std::optional<Failure> emptyFolder(int fd, const std::string& path) {
    std::vector<std::string> names;
    int error = 0;
    if (!listNames(fd, names, error)) return Failure{path, error};
    for (const std::string& name : names) {
        const std::string child = path + '/' + name;
        struct stat st {};
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;  // gone by other hands meanwhile
            return Failure{child, errno};
        }
        if (S_ISDIR(st.st_mode)) {
            const int childFd = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd < 0) return Failure{child, errno};
            const std::optional<Failure> inner = emptyFolder(childFd, child);
            ::close(childFd);
            if (inner) return inner;
            if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) return Failure{child, errno};
        } else if (::unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT) {
            return Failure{child, errno};
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> removeTree(const QString& path) {
    const std::string native = QFile::encodeName(path).toStdString();
    struct stat st {};
    if (::lstat(native.c_str(), &st) != 0) return reason({native, errno});
    if (!S_ISDIR(st.st_mode)) {
        if (::unlink(native.c_str()) != 0) return reason({native, errno});
        return std::nullopt;
    }
    const int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return reason({native, errno});
    const std::optional<Failure> failure = emptyFolder(fd, native);
    ::close(fd);
    if (failure) return reason(*failure);
    if (::rmdir(native.c_str()) != 0) return reason({native, errno});
    return std::nullopt;
}

}  // namespace platform
