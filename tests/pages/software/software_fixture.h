#pragma once

#include "pages/software/software_actions.h"
#include "tests/workspace/shell_test_support.h"

#include <QString>
#include <QStringList>

namespace softwaretest {

// A fixture home (and a system root beside it) for the software pages.
class SoftwareTest : public shelltest::ShellTest {
protected:
    SoftwareTest();
    ~SoftwareTest() override;

    // Writes FOLDER/NAME.app with an Info.plist of the identifier, name and
    // version; returns the bundle's path.
    static QString writeApp(const QString& folder, const QString& name, const QString& id,
                            const QString& version = QStringLiteral("1.2"));
    // A file of `bytes` bytes under the home.
    void writeHomeFile(const QString& relative, int bytes = 10000);
    // An executable shell script.
    static void writeScript(const QString& path, const QByteArray& body);
    // The system root's folder for `absolute` ("/Applications").
    QString system(const QString& absolute) const;
    // The path in the home trash of a trashed item, and whether its info file exists.
    QString trashed(const QString& name) const;
    bool hasTrashInfo(const QString& name) const;
    // Lines of the operations log.
    QStringList logLines() const;

    // The actions, made directly on the workspace.
    SoftwareActions& actions();
    // Loads the Apps list and waits for it and for every footprint.
    void loadAndMeasure();
    AppRecord app(const QString& name) const;
    // Runs the pending confirmation's action.
    void confirm();

    QString systemRoot;

private:
    SoftwareActions* actions_ = nullptr;
};

}  // namespace softwaretest
