#include "platform/lock_file.h"

#include "tests/support/fixture_tree.h"

#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

namespace {

// A lock that cannot be opened only because this process has no descriptor
// left says nothing of the lock: judged unreadable, it would be refused with
// "remove it", and once old, removed without its holder's flock being
// asked. It is a lock that could not be looked at, with the true errno.
TEST(LockFile, ALockNotOpenedForWantOfDescriptorsIsNotJudgedUnreadable) {
    QTemporaryDir dir;
    const QString lock = dir.filePath(QStringLiteral("settings.json.lock"));
    testsupport::writeFile(lock, "1\nVelmoret\nhost\n");
    testsupport::setTimes(lock, testsupport::now() - 2 * 3600);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No descriptor past those open now: the next open fails with EMFILE.
        const int next = ::dup(0);
        if (next < 0) ::_exit(90);
        ::close(next);
        rlimit limit {};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(next);
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(91);
        const platform::LockLook look = platform::lookAtLock(lock, 4096);
        if (look.kind == platform::LockLook::Kind::unreadable) ::_exit(1);
        if (look.kind != platform::LockLook::Kind::unknown) ::_exit(2);
        ::_exit(look.error == EMFILE ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: judged unreadable, 2: another kind, 3: another errno";
}

}  // namespace
