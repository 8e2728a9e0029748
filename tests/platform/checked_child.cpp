/*
 * Starts the running test executable again with a test filter and a prepared environment, and
 * hands back what it printed.
 */
#include "tests/platform/checked_child.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

namespace testsupport {

QString runCheckedChild(const QString& filter, const QByteArray& mode) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kCheckedChildMode, QString::fromUtf8(mode));
    // With halt_on_error=0 the child goes on after a report, so later ones are printed too.
    environment.insert(
        "TSAN_OPTIONS",
        QStringLiteral("suppressions=%1:ignore_noninstrumented_modules=1:halt_on_error=0:exitcode=66")
            .arg(QStringLiteral(TSAN_SUPPRESSIONS)));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    // The limit is in milliseconds, two minutes. Past it, this text stands in place of the output.
    if (!child.waitForFinished(120000)) return QStringLiteral("the child did not finish");
    return QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
}

}  // namespace testsupport
