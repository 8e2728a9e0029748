#include "platform/power_assertion.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

// A stand-in for logind's manager: hands out the write end of a pipe as the
// lock and keeps the read end, which reaches end of file once every copy of
// the lock is closed.
class FakeLogin : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    ~FakeLogin() override {
        for (const int fd : std::as_const(readEnds_)) ::close(fd);
    }

    QStringList calls() const {
        QMutexLocker locker(&mutex_);
        return calls_;
    }

    // Whether the lock handed out by call `index` has been let go.
    bool released(qsizetype index, int waitMs) const {
        int fd = -1;
        {
            QMutexLocker locker(&mutex_);
            fd = readEnds_.value(index, -1);
        }
        if (fd < 0) return false;
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, waitMs) <= 0) return false;
        char byte;
        return ::read(fd, &byte, 1) == 0;
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return {};
        QDBusUnixFileDescriptor lock(fds[1]);  // keeps a copy of its own
        ::close(fds[1]);
        QMutexLocker locker(&mutex_);
        calls_.append(QStringList{what, who, why, mode}.join(u'|'));
        readEnds_.append(fds[0]);
        return lock;
    }

private:
    mutable QMutex mutex_;
    QStringList calls_;
    QList<int> readEnds_;
};

namespace {

const QString holder = QStringLiteral("Velmoret \u00B7 Stay Awake");

TEST(PowerAssertion, RefusedWithoutABus) {
    platform::testing::setPowerAssertionBus(QStringLiteral("unix:path=/nonexistent/velmoret-test-bus"));
    EXPECT_EQ(platform::createPowerAssertion(QStringLiteral("PreventUserIdleDisplaySleep"), holder), std::nullopt);
    platform::releasePowerAssertion(12345);  // an unknown id is passed over
    platform::testing::setPowerAssertionBus(QString());
}

// Threads of this process, as the kernel lists them.
int threadCount() {
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

TEST(PowerAssertion, AMuteBusIsRefusedWithinTheDeadline) {
    // A socket that takes connections and never says a word.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.path() + QStringLiteral("/mute"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    platform::testing::setPowerAssertionBus(QStringLiteral("unix:path=") + QString::fromUtf8(path));

    const int threadsBefore = threadCount();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(platform::createPowerAssertion(QStringLiteral("PreventUserIdleDisplaySleep"), holder), std::nullopt);
    EXPECT_LT(clock.elapsed(), 20000);  // the 5-second deadline, not for ever
    platform::testing::setPowerAssertionBus(QString());
    // The request given up on still waits on the mute bus. Closing the bus
    // ends that wait; the test then waits for the request's thread to end
    // (the bus library's own thread stays), so that no thread is inside the
    // bus library while the process exits.
    ::close(listener);
    QElapsedTimer ending;
    ending.start();
    while (threadCount() > threadsBefore + 1 && ending.elapsed() < 20000) QThread::msleep(10);
    EXPECT_LE(threadCount(), threadsBefore + 1);
}

// A private message bus with the fake login manager on it, served from a
// thread of its own while the test's thread blocks in its calls.
class PowerAssertionBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString address = QStringLiteral("unix:path=") + dir.path() + QStringLiteral("/bus");
        daemon.setProgram(QStringLiteral("dbus-daemon"));
        daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                             QStringLiteral("--address=") + address, QStringLiteral("--print-address=1")});
        daemon.start();
        ASSERT_TRUE(daemon.waitForStarted(10000)) << "dbus-daemon is needed: scripts/setup installs it";
        ASSERT_TRUE(daemon.waitForReadyRead(10000));

        server.start();
        login.moveToThread(&server);
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("fake-login"));
        ASSERT_TRUE(bus.isConnected());
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.login1")));
        ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &login,
                                       QDBusConnection::ExportAllSlots));
        platform::testing::setPowerAssertionBus(address);
    }

    void TearDown() override {
        platform::testing::setPowerAssertionBus(QString());
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-login"));
        server.quit();
        server.wait();
        daemon.terminate();
        daemon.waitForFinished(10000);
    }

    QTemporaryDir dir;
    QProcess daemon;
    QThread server;
    FakeLogin login;
};

TEST_F(PowerAssertionBusTest, HoldsABlockingLogindLockUntilReleased) {
    const auto display = platform::createPowerAssertion(QStringLiteral("PreventUserIdleDisplaySleep"), holder);
    const auto system = platform::createPowerAssertion(QStringLiteral("PreventUserIdleSystemSleep"), holder);
    ASSERT_TRUE(display && system);
    EXPECT_NE(*display, *system);
    EXPECT_EQ(login.calls(), (QStringList{QStringLiteral("idle|") + holder + u'|' + holder + QStringLiteral("|block"),
                                          QStringLiteral("sleep|") + holder + u'|' + holder +
                                              QStringLiteral("|block")}));
    EXPECT_FALSE(login.released(0, 200)) << "the lock lives while it is held";

    platform::releasePowerAssertion(*display);
    EXPECT_TRUE(login.released(0, 5000));
    EXPECT_FALSE(login.released(1, 200));
    platform::releasePowerAssertion(*system);
    EXPECT_TRUE(login.released(1, 5000));
}

TEST_F(PowerAssertionBusTest, UnknownTypesAreRefusedWithoutAsking) {
    EXPECT_EQ(platform::createPowerAssertion(QStringLiteral("NoIdleSleepAssertion"), holder), std::nullopt);
    EXPECT_TRUE(login.calls().isEmpty());
}

}  // namespace

#include "power_assertion_test.moc"
