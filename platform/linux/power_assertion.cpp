#include "platform/power_assertion.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QHash>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// logind answers at once; the bound keeps a hung bus from freezing the
// window that asked.
constexpr int inhibitTimeoutMs = 5000;

testing::PowerAssertions& replacement() {
    static testing::PowerAssertions assertions;
    return assertions;
}

QString& busAddressOverride() {
    static QString address;
    return address;
}

QString privateConnectionName(const QString& address) {
    return QStringLiteral("velmoret-power-assertions ") + address;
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

QDBusConnection inhibitBus() {
    const QString& address = busAddressOverride();
    if (address.isEmpty()) return QDBusConnection::systemBus();
    return QDBusConnection::connectToBus(address, privateConnectionName(address));
}

// Asks logind for a blocking inhibitor lock; its descriptor, or none.
std::optional<int> inhibit(const QString& what, const QString& name) {
    QDBusConnection bus = inhibitBus();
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

void setPowerAssertionBus(const QString& address) {
    QString& current = busAddressOverride();
    if (!current.isEmpty()) QDBusConnection::disconnectFromBus(privateConnectionName(current));
    current = address;
}

}  // namespace testing

}  // namespace platform
