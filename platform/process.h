#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

struct ProcessRequest {
    QString program;  // absolute path, never looked up on a search path
    QStringList arguments;
    std::optional<double> timeout;  // seconds
    std::vector<std::pair<QString, QString>> environmentOverrides;
};

struct ProcessResult {
    QByteArray output;  // standard output and error as one stream, in the order written
    int status = 1;     // exit code, or the number of the signal that ended the child
    std::optional<QString> launchError;  // set when no child was started
    bool timedOut = false;               // the time-out ended the child
};

// Runs a program to its end: standard input from /dev/null, standard output
// and error into one pipe read to end of file, then the child reaped. A
// time-out sends SIGTERM to the child's process group (so a grandchild that
// holds the pipe ends too) and never signals a reaped pid; the call then
// returns within a second, whatever still holds the pipe (a grandchild that
// left the group). Before it returns, the group is killed (nothing of it that
// ignored the request runs on) and the child is reaped.
// Blocks the caller.
ProcessResult runProcess(const ProcessRequest& request);

// The Linux path of a tool that the system names by its macOS path, or none
// when Linux has no compatible tool there. Paths outside the table are used
// as given.
std::optional<QString> resolveToolPath(const QString& path);

namespace testing {
// Replaces runProcess for the whole process until cleared: tests of callers
// that run outside tools answer from fixtures through it.
using ProcessRunner = std::function<ProcessResult(const ProcessRequest&)>;
void setProcessRunner(ProcessRunner runner);
void clearProcessRunner();
}  // namespace testing

}  // namespace platform
