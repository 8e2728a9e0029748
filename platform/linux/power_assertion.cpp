#include "platform/power_assertion.h"

#include "platform/detached_thread.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QHash>
#include <QScopeGuard>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {

namespace {

// logind answers at once; the bound keeps a hung bus from freezing the
// window that asked. It covers connecting as well as the call: a bus that
// accepts the connection and never answers holds the connection step.
constexpr int inhibitTimeoutMs = 5000;

testing::PowerAssertions& replacement() {
    static testing::PowerAssertions assertions;
    return assertions;
}

QString& busAddressOverride() {
    static QString address;
    return address;
}

// Each request to a bus other than the system's gets a connection of its
// own, dropped after the call, so that one left hanging holds no other.
QString privateConnectionName(const QString& address) {
    static std::atomic<int> serial{0};
    return QStringLiteral("velmoret-power-assertions %1 ").arg(++serial) + address;
}

// The inhibitor locks held, by the id handed out for each. A lock lives as
// long as its descriptor is open, so the process's end releases them all.
struct HeldLocks {
    QHash<std::uint32_t, int> descriptors;
    std::uint32_t lastId = 0;
};

HeldLocks& held() {
    static HeldLocks locks;
    return locks;
}

// What logind blocks for each assertion type of the system.
std::optional<QString> inhibitWhat(const QString& type) {
    if (type == QStringLiteral("PreventUserIdleDisplaySleep")) return QStringLiteral("idle");
    if (type == QStringLiteral("PreventUserIdleSystemSleep")) return QStringLiteral("sleep");
    return std::nullopt;
}

// Asks logind on the bus at `address` (empty: the system bus) for a
// blocking inhibitor lock; its descriptor, or none.
std::optional<int> inhibitOn(const QString& address, const QString& what, const QString& name) {
    const QString connection = address.isEmpty() ? QString() : privateConnectionName(address);
    QDBusConnection bus =
        address.isEmpty() ? QDBusConnection::systemBus() : QDBusConnection::connectToBus(address, connection);
    const auto drop = qScopeGuard([&connection] {
        if (!connection.isEmpty()) QDBusConnection::disconnectFromBus(connection);
    });
    if (!bus.isConnected() || !(bus.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing))
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << what << name << name << QStringLiteral("block");
    const QDBusMessage reply = bus.call(call, QDBus::Block, inhibitTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return std::nullopt;
    const QVariant argument = reply.arguments().constFirst();
    if (!argument.canConvert<QDBusUnixFileDescriptor>()) return std::nullopt;
    const auto descriptor = qvariant_cast<QDBusUnixFileDescriptor>(argument);
    if (!descriptor.isValid()) return std::nullopt;
    // A copy of our own, closed on exec: a child started later (brew, du)
    // must not inherit the lock and keep the machine awake after release.
    const int own = ::fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 3);
    if (own < 0) return std::nullopt;
    return own;
}

// The request handed to a worker thread, so that connecting and calling
// share one deadline. A lock that arrives after the caller gave up is
// released at once.
struct InhibitRequest {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    bool abandoned = false;
    std::optional<int> descriptor;
};

std::optional<int> inhibit(const QString& what, const QString& name) {
    auto request = std::make_shared<InhibitRequest>();
    const bool started = platform::startDetached([request, address = busAddressOverride(), what, name] {
        const std::optional<int> descriptor = inhibitOn(address, what, name);
        std::lock_guard lock(request->mutex);
        if (request->abandoned) {
            if (descriptor) ::close(*descriptor);
            return;
        }
        request->descriptor = descriptor;
        request->done = true;
        request->answered.notify_all();
    });
    if (!started) return std::nullopt;
    std::unique_lock lock(request->mutex);
    if (!request->answered.wait_for(lock, std::chrono::milliseconds(inhibitTimeoutMs),
                                    [&request] { return request->done; })) {
        request->abandoned = true;
        return std::nullopt;
    }
    return request->descriptor;
}

}  // namespace

std::optional<std::uint32_t> createPowerAssertion(const QString& type, const QString& name) {
    if (replacement().create) return replacement().create(type, name);
    const std::optional<QString> what = inhibitWhat(type);
    if (!what) return std::nullopt;
    const std::optional<int> descriptor = inhibit(*what, name);
    if (!descriptor) return std::nullopt;
    HeldLocks& locks = held();
    const std::uint32_t id = ++locks.lastId;
    locks.descriptors.insert(id, *descriptor);
    return id;
}

void releasePowerAssertion(std::uint32_t id) {
    if (replacement().release) {
        replacement().release(id);
        return;
    }
    auto& descriptors = held().descriptors;
    const auto found = descriptors.constFind(id);
    if (found == descriptors.constEnd()) return;
    ::close(*found);
    descriptors.erase(found);
}

namespace testing {

void setPowerAssertions(PowerAssertions replacementCalls) { replacement() = std::move(replacementCalls); }

void clearPowerAssertions() { replacement() = {}; }

void setPowerAssertionBus(const QString& address) { busAddressOverride() = address; }

}  // namespace testing

}  // namespace platform
