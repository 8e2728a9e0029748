#include "platform/process.h"
#include "platform/file_name.h"

#include "platform/clock.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

extern char** environ;

namespace platform {

namespace {

QMutex runnerLock;
testing::ProcessRunner& runnerOverride() {
    static testing::ProcessRunner runner;
    return runner;
}

ProcessResult launchFailure(const QString& program, int error) {
    ProcessResult result;
    result.status = 1;
    result.launchError = program + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    return result;
}

// The child's environment: this process's own, read now, with each override
// replacing an inherited value of the same name.
std::vector<std::string> childEnvironment(const std::vector<std::pair<QString, QString>>& overrides) {
    std::vector<std::string> env;
    std::vector<std::string> names;
    for (const auto& [name, value] : overrides) names.push_back(name.toStdString());
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const auto equals = text.find('=');
        const std::string_view name = text.substr(0, equals);
        bool overridden = false;
        for (const auto& n : names) overridden = overridden || n == name;
        if (!overridden) env.emplace_back(text);
    }
    for (const auto& [name, value] : overrides) env.push_back(name.toStdString() + '=' + value.toStdString());
    return env;
}

class SpawnAttributes {
public:
    SpawnAttributes() {
        posix_spawnattr_init(&attr_);
        posix_spawn_file_actions_init(&actions_);
    }
    ~SpawnAttributes() {
        posix_spawnattr_destroy(&attr_);
        posix_spawn_file_actions_destroy(&actions_);
    }
    posix_spawnattr_t attr_;
    posix_spawn_file_actions_t actions_;
};

int statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return WTERMSIG(waitStatus);
    return 1;
}

// Whether the child `pid` has exited (it is left unreaped) before the
// uptime `deadline`.
bool exitsBefore(pid_t pid, double deadline) {
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
            break;
        const double left = deadline - uptime();
        if (left <= 0) {
            if (pidfd >= 0) ::close(pidfd);
            return false;
        }
        const int waitMs = static_cast<int>(std::ceil(std::min(left, 3600.0) * 1000.0));
        if (pidfd >= 0) {
            pollfd pfd{pidfd, POLLIN, 0};
            ::poll(&pfd, 1, waitMs);
        } else {
            // Kernels before 5.3 have no process descriptors: look again soon.
            ::usleep(static_cast<useconds_t>(std::min(waitMs, 20) * 1000));
        }
    }
    if (pidfd >= 0) ::close(pidfd);
    return true;
}

// What the child gets, after its time-out, to end on the terminate request
// before it is killed; well within the second the caller waits at most.
constexpr double kEndingSeconds = 0.5;

// Appends to `output` what `fd` holds now, without waiting for more, until
// the uptime `until`: a child that still writes cannot keep it reading.
void takeWaiting(int fd, char* buffer, std::size_t size, QByteArray& output, double until) {
    while (uptime() < until) {
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || !(pfd.revents & POLLIN)) return;
        const ssize_t count = ::read(fd, buffer, size);
        if (count > 0) {
            output.append(buffer, static_cast<qsizetype>(count));
        } else if (count == 0 || errno != EINTR) {
            return;
        }
    }
}

ProcessResult spawnAndCollect(const ProcessRequest& request) {
    const std::optional<QString> resolved = resolveToolPath(request.program);
    if (!resolved) return launchFailure(request.program, ENOENT);

    const QByteArray program = platform::fileNameBytes(*resolved);
    std::vector<QByteArray> argumentBytes;
    argumentBytes.push_back(program);
    for (const QString& argument : request.arguments) argumentBytes.push_back(platform::fileNameBytes(argument));
    std::vector<char*> argv;
    for (QByteArray& bytes : argumentBytes) argv.push_back(bytes.data());
    argv.push_back(nullptr);

    std::vector<std::string> env = childEnvironment(request.environmentOverrides);
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int fds[2];
    // O_CLOEXEC: a child started by another thread at the same time must not
    // inherit this pipe's write end, or this read would never see its end.
    if (::pipe2(fds, O_CLOEXEC) != 0) return launchFailure(request.program, errno);
    const int readEnd = fds[0];
    const int writeEnd = fds[1];

    SpawnAttributes spawn;
    posix_spawn_file_actions_addopen(&spawn.actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&spawn.actions_, writeEnd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&spawn.actions_, writeEnd, STDERR_FILENO);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigmask(&spawn.attr_, &noSignals);
    posix_spawnattr_setsigdefault(&spawn.attr_, &defaults);
    // Its own process group, so that the time-out reaches grandchildren too.
    posix_spawnattr_setpgroup(&spawn.attr_, 0);
    posix_spawnattr_setflags(&spawn.attr_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int spawnError = ::posix_spawn(&pid, program.constData(), &spawn.actions_, &spawn.attr_, argv.data(),
                                         envp.data());
    ::close(writeEnd);
    if (spawnError != 0) {
        ::close(readEnd);
        return launchFailure(request.program, spawnError);
    }

    ProcessResult result;
    const bool timed = request.timeout.has_value();
    const double deadline = timed ? uptime() + std::max(0.0, *request.timeout) : 0.0;
    bool timedOut = false;
    char buffer[65536];
    for (;;) {
        if (timed) {
            const double left = deadline - uptime();
            if (left <= 0) {
                timedOut = true;
                break;
            }
            pollfd pfd{readEnd, POLLIN, 0};
            const int waitMs = static_cast<int>(std::ceil(std::min(left, 3600.0) * 1000.0));
            const int ready = ::poll(&pfd, 1, waitMs);
            if (ready < 0 && errno != EINTR) break;
            if (ready <= 0) continue;
        }
        const ssize_t count = ::read(readEnd, buffer, sizeof buffer);
        if (count > 0) {
            result.output.append(buffer, static_cast<qsizetype>(count));
        } else if (count == 0) {
            break;
        } else if (errno != EINTR) {
            break;
        }
    }

    // The time-out covers the whole run: a child that closed its output and
    // goes on running is waited for only until the deadline.
    if (timed && !timedOut && !exitsBefore(pid, deadline)) timedOut = true;
    if (timedOut) {
        // The child is not reaped yet, so its pid and group still belong to
        // it. Whatever else holds the pipe (a grandchild that left the group)
        // no longer holds up the caller: what was written in time is taken,
        // the rest left unread.
        const double graceEnd = uptime() + kEndingSeconds;
        ::kill(-pid, SIGTERM);
        takeWaiting(readEnd, buffer, sizeof buffer, result.output, graceEnd);
        exitsBefore(pid, graceEnd);
        // Once the child has ended, or its grace is over, the rest of its
        // group goes too: a member that ignored the terminate request would
        // otherwise run on after the call returned. The child, still
        // unreaped, keeps the group's id from being given to another.
        ::kill(-pid, SIGKILL);
    }
    ::close(readEnd);
    result.timedOut = timedOut;

    int waitStatus = 0;
    pid_t waited;
    do {
        waited = ::waitpid(pid, &waitStatus, 0);
    } while (waited < 0 && errno == EINTR);
    result.status = waited == pid ? statusOf(waitStatus) : 1;
    return result;
}

}  // namespace

namespace testing {
void setProcessRunner(ProcessRunner runner) {
    QMutexLocker locker(&runnerLock);
    runnerOverride() = std::move(runner);
}
void clearProcessRunner() { setProcessRunner({}); }
}  // namespace testing

ProcessResult runProcess(const ProcessRequest& request) {
    testing::ProcessRunner runner;
    {
        QMutexLocker locker(&runnerLock);
        runner = runnerOverride();
    }
    if (runner) return runner(request);
    return spawnAndCollect(request);
}

}  // namespace platform
