#include "tests/support/temp_home.h"

#include "platform/folder_listing.h"
#include "platform/home.h"
#include "platform/item_removal.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

namespace {

[[noreturn]] void refuse(const QString& what) {
    std::fprintf(stderr, "refusing a fixture outside the temporary directory: %s\n", qPrintable(what));
    std::abort();
}

QString canonicalTemp() {
    const QString temp = QFileInfo(QDir::tempPath()).canonicalFilePath();
    if (temp.isEmpty() || temp == QStringLiteral("/")) refuse(QDir::tempPath());
    return temp;
}

}  // namespace

void requireInsideTemp(const QString& path) {
    const QString temp = canonicalTemp();
    if (!path.startsWith(temp + u'/')) refuse(path);
}

TempHome::TempHome() {
    if (!dir_.isValid()) refuse(dir_.errorString());
    root_ = QFileInfo(dir_.path()).canonicalFilePath();
    requireInsideTemp(root_);
    QDir(root_).mkpath(QStringLiteral("home"));
    hadHome_ = qEnvironmentVariableIsSet("HOME");
    previousHome_ = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(root_ + QStringLiteral("/home")));
    home_ = platform::homePath();
    if (!home_.startsWith(root_ + u'/')) refuse(home_);
}

TempHome::~TempHome() {
    if (hadHome_)
        qputenv("HOME", previousHome_);
    else
        qunsetenv("HOME");
    // Qt cannot list or name files whose names are not UTF-8, so its own
    // cleanup would leave them; the fixture's contents go first, the folder
    // itself is Qt's.
    requireInsideTemp(root_ + QStringLiteral("/home"));
    for (const platform::FolderChild& child : platform::listFolder(root_)) platform::removeTree(child.path);
}

}  // namespace testsupport
