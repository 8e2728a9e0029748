/*
 * Builds the closed world the maintenance tests run in. SetUp points the system root, process
 * table and process runner at the fixture home, and TearDown undoes this so that nothing leaks
 * into the next test. Tool runs pass through one runner that records the request and then asks
 * `tools`; the query helpers read that record.
 */
#include "tests/maintenance/task_fixture.h"

#include "maintenance/task_environment.h"
#include "platform/application_bundles.h"
#include "platform/system_root.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/plist_writer.h"

#include <cerrno>
#include <cstring>

// GoogleTest finds these printers by argument-dependent lookup, so they belong in the global
// namespace beside the types they print.
void PrintTo(const OptimizeOutcome& outcome, std::ostream* out) {
    *out << logAction(outcome.kind).toLower().toStdString() << "(" << outcome.message.toStdString() << ")";
}

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace maintenancetest {

// Builds the same text a real failed start gives, program path first, so faked and real runs can
// be compared with one expected message.
platform::ProcessResult launchFailure(const QString& program) {
    platform::ProcessResult result;
    result.status = 1;
    result.launchError = program + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOENT));
    return result;
}

platform::ProcessResult printed(const QByteArray& output, int status) { return {output, status, std::nullopt}; }

void TaskTest::SetUp() {
    // With the variable unset, the data folder falls back to .local/share in the home, which is
    // where trashed() looks.
    environment.unset("XDG_DATA_HOME");
    testsupport::makeFolder(home.root() + QStringLiteral("/system"));
    platform::testing::setSystemRoot(home.root() + QStringLiteral("/system"));
    testsupport::makeFolder(home.root() + QStringLiteral("/proc"));
    platform::testing::setProcessTableRoot(home.root() + QStringLiteral("/proc"));
    platform::testing::setProcessRunner([this](const platform::ProcessRequest& request) {
        // Recorded before it is answered, so failed runs count too. `tools` is read at each call,
        // which lets a test swap it midway.
        runs.append(request);
        return tools ? tools(request) : launchFailure(request.program);
    });
}

// The runner captures this fixture, so it must be gone before the fixture is destroyed.
void TaskTest::TearDown() {
    OptimizeTasks::testing::setToolPresence({});
    platform::testing::clearProcessRunner();
    platform::testing::setProcessTableRoot(QString());
    platform::testing::setSystemRoot(QString());
}

void TaskTest::useRealTools() { platform::testing::clearProcessRunner(); }

QString TaskTest::system(const QString& absolute) const { return platform::systemPath(absolute); }

// A folder cannot be created beneath a regular file, so making blocker/data fails.
void TaskTest::blockTrash() {
    const QString blocker = home.root() + QStringLiteral("/blocker");
    testsupport::writeFile(blocker, "a file where the data folder's parent should be");
    environment.set("XDG_DATA_HOME", QFile::encodeName(blocker + QStringLiteral("/data")));
}

// Writes a bundle and an exe link into it from the process table. The counter gives each app its
// own entry: /proc/100/exe, then /proc/101/exe.
void TaskTest::running(const QString& identifier) {
    const QString bundle = home.root() + QStringLiteral("/running/") + identifier + QStringLiteral(".app");
    testsupport::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                           testsupport::encodeXmlPlist(testsupport::plistDict(
                               {{QStringLiteral("CFBundleIdentifier"), platform::PlistValue{identifier}}})));
    testsupport::makeSymlink(bundle + QStringLiteral("/Contents/MacOS/app"),
                             home.root() + QStringLiteral("/proc/%1/exe").arg(nextProcess_++));
}

QList<platform::ProcessRequest> TaskTest::runsOf(const QString& program) const {
    QList<platform::ProcessRequest> matching;
    for (const auto& run : runs) {
        if (run.program == program) matching.append(run);
    }
    return matching;
}

// Arguments are joined by plain spaces, so one containing a space looks like two; compare
// `arguments` where that matters.
QStringList TaskTest::commandLines() const {
    QStringList lines;
    for (const auto& run : runs) lines.append((QStringList{run.program} + run.arguments).join(u' '));
    return lines;
}

}  // namespace maintenancetest
