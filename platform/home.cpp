#include "platform/home.h"

#include "platform/file_name.h"

#include <QDir>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace platform {

namespace {

std::string rawHome() {
    if (const char* env = std::getenv("HOME"); env && *env) return env;
    passwd entry{};
    passwd* result = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return "/";
}

}  // namespace

QString homePath() {
    // A home that cannot be resolved (not yet created) is used as written.
    // Decoded as file names are: a home whose name is not UTF-8 is this
    // folder, not one named with a replacement character.
    const QString raw = fileNameText(rawHome());
    return resolvedFileName(raw).value_or(raw);
}

QString givenHomePath() { return QDir::cleanPath(fileNameText(rawHome())); }

QString loginName() {
    passwd entry{};
    passwd* result = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &result) == 0 && result && result->pw_name &&
        *result->pw_name)
        return QString::fromLocal8Bit(result->pw_name);
    for (const char* name : {"USER", "LOGNAME"}) {
        if (const char* env = std::getenv(name); env && *env) return QString::fromLocal8Bit(env);
    }
    return {};
}

}  // namespace platform
