#pragma once

#include "maintenance/optimize_task.h"
#include "platform/process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Printed as the task Parts write an outcome: its case, then its message in
// parentheses.
void PrintTo(const OptimizeOutcome& outcome, std::ostream* out);
void PrintTo(const QString& text, std::ostream* out);

namespace maintenancetest {

// The result of a tool that could not be started, as on a system without it.
platform::ProcessResult launchFailure(const QString& program);
platform::ProcessResult printed(const QByteArray& output, int status = 0);

// A fixture home with its own Trash, an empty system root and process
// table, and every outside tool answered by `tools` (by default: as a tool
// this system lacks), each run recorded.
class TaskTest : public ::testing::Test {
protected:
    using ToolAnswer = std::function<platform::ProcessResult(const platform::ProcessRequest&)>;

    void SetUp() override;
    void TearDown() override;

    // Runs the real tools from here on, for the tests that need them.
    void useRealTools();

    QString path(const QString& relative) const { return home.file(relative); }
    QString system(const QString& absolute) const;
    QString trashed(const QString& name) const { return path(QStringLiteral(".local/share/Trash/files/") + name); }
    // Refuses every move to the Trash from here on: its data folder cannot be made.
    void blockTrash();
    // An application with this bundle identifier runs from now on.
    void running(const QString& identifier);

    // The recorded runs of one program.
    QList<platform::ProcessRequest> runsOf(const QString& program) const;
    // Every recorded run as "program argument ...".
    QStringList commandLines() const;

    testsupport::TempHome home;
    testsupport::ScopedEnvironment environment{"XDG_DATA_HOME"};
    ToolAnswer tools;
    QList<platform::ProcessRequest> runs;

private:
    int nextProcess_ = 100;
};

}  // namespace maintenancetest
