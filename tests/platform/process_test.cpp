#include "platform/process.h"

#include "platform/clock.h"

#include <QFile>
#include <QRegularExpression>

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Whether `pid` has ended: no longer there, or a zombie that nothing reaps.
bool ended(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}

// Whether `pid` ends within a few seconds: a killed process takes a moment
// to go, one left alone sleeps on far longer.
bool endsSoon(pid_t pid) {
    const double until = platform::uptime() + 2.0;
    while (!ended(pid)) {
        if (platform::uptime() > until) return false;
        ::usleep(10000);
    }
    return true;
}

TEST(ProcessRunner, TimeOutLeavesNothingOfTheGroupRunning) {
    // The grandchild ignores the terminate request (an ignored signal stays
    // ignored through exec), keeps the pipe and names itself on it.
    const QString grandchild =
        QStringLiteral("sh -c 'trap \"\" TERM; echo grandchild $$; exec /bin/sleep 30' & ");
    struct Case {
        const char* name;
        QString script;
        int status;
    };
    const Case cases[] = {
        {"the child obeys the terminate request", grandchild + QStringLiteral("wait"), 15},
        {"the child ended before the time-out", grandchild + QStringLiteral("exit 4"), 4},
        {"the child ignores the request too", QStringLiteral("trap '' TERM; ") + grandchild + QStringLiteral("wait"),
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double start = platform::uptime();
        const platform::ProcessResult result =
            platform::runProcess({QStringLiteral("/bin/sh"), {QStringLiteral("-c"), c.script}, 1.0, {}});
        const double elapsed = platform::uptime() - start;
        EXPECT_TRUE(result.timedOut);
        EXPECT_EQ(result.status, c.status);
        EXPECT_LT(elapsed, 10.0);  // bounded by the time-out, not by the 30 s sleep
        const auto match = QRegularExpression(QStringLiteral("grandchild (\\d+)"))
                               .match(QString::fromUtf8(result.output));
        ASSERT_TRUE(match.hasMatch()) << result.output.constData();
        const pid_t pid = match.captured(1).toInt();
        if (!endsSoon(pid)) {
            ADD_FAILURE() << "the grandchild " << pid << " still runs";
            ::kill(pid, SIGKILL);
        }
    }
}

}  // namespace
