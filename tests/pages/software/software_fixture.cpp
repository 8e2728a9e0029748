/*
 * Points the software pages at a system root and a data folder under the fixture home, and gives
 * tests the helpers to write apps and scripts there, drive the actions and read back the trash and
 * the log. The root and the environment belong to the whole process, so the constructor sets them
 * before a test body runs and the destructor takes the root and the data folder back afterwards.
 */
#include "tests/pages/software/software_fixture.h"

#include "platform/system_root.h"
#include "services/operation_log.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/plist_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace softwaretest {

SoftwareTest::SoftwareTest() {
    systemRoot = home.root() + QStringLiteral("/sysroot");
    QDir().mkpath(systemRoot);
    platform::testing::setSystemRoot(systemRoot);
    qputenv("TI_NO_OPLOG", "");
    // trashed() and hasTrashInfo() spell out this same folder, so the three have to change
    // together.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.file(QStringLiteral(".local/share"))));
}

SoftwareTest::~SoftwareTest() {
    // Measurements may still be reading the fixture's files, so they end before the root is reset.
    // The pointer is null when the test never called actions().
    if (actions_) actions_->measurement().waitForDone();
    platform::testing::setSystemRoot(QString());
    qunsetenv("XDG_DATA_HOME");
}

QString SoftwareTest::writeApp(const QString& folder, const QString& name, const QString& id, const QString& version) {
    const QString bundle = folder + u'/' + name + QStringLiteral(".app");
    testsupport::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                           testsupport::encodeXmlPlist(testsupport::plistDict({
                               {QStringLiteral("CFBundleIdentifier"), platform::PlistValue{id}},
                               {QStringLiteral("CFBundleName"), platform::PlistValue{name}},
                               {QStringLiteral("CFBundleShortVersionString"), platform::PlistValue{version}},
                           })));
    return bundle;
}

void SoftwareTest::writeHomeFile(const QString& relative, int bytes) {
    testsupport::writeFile(home.file(relative), QByteArray(bytes, 'x'));
}

void SoftwareTest::writeScript(const QString& path, const QByteArray& body) {
    testsupport::writeFile(path, "#!/bin/sh\n" + body);
    // The execute bits are added to the permissions already there, since the shell must also be
    // able to read the script.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

QString SoftwareTest::system(const QString& absolute) const { return platform::systemPath(absolute); }

QString SoftwareTest::trashed(const QString& name) const {
    return home.file(QStringLiteral(".local/share/Trash/files/") + name);
}

bool SoftwareTest::hasTrashInfo(const QString& name) const {
    return QFileInfo::exists(home.file(QStringLiteral(".local/share/Trash/info/") + name + QStringLiteral(".trashinfo")));
}

QStringList SoftwareTest::logLines() const {
    QFile log(OperationLog::url());
    // A log that cannot be opened, such as one not written yet, reads as no lines.
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

SoftwareActions& SoftwareTest::actions() {
    // Actions that the workspace already has are used first, so a test and its window drive the
    // same object.
    if (!actions_) actions_ = SoftwareActions::of(workspace());
    if (!actions_) actions_ = new SoftwareActions(workspace());
    return *actions_;
}

void SoftwareTest::loadAndMeasure() {
    actions().loadApps();
    ASSERT_TRUE(waitUntilIdle());
    QElapsedTimer timer;
    timer.start();
    while (actions().measurement().running() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(actions().measurement().running());
}

AppRecord SoftwareTest::app(const QString& name) const {
    for (const AppRecord& record : const_cast<SoftwareTest*>(this)->workspace().applications()) {
        if (record.name == name) return record;
    }
    // The failure is recorded but the test runs on, with an empty record.
    ADD_FAILURE() << "no app " << name.toStdString();
    return {};
}

void SoftwareTest::confirm() {
    Workspace& ws = workspace();
    ASSERT_TRUE(ws.pending().has_value());
    // The action is copied because clearing `pending` destroys the original, and it runs after the
    // clearing so that a new confirmation it asks for is not wiped.
    const std::function<void()> action = ws.pending()->action;
    ws.pending.set(std::nullopt);
    action();
}

}  // namespace softwaretest
