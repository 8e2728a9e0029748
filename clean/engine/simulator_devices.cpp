/*
 * Reads a simulator's device.plist and builds a display name that doubles as the test for a
 * shut-down device: an unreadable file, another state or a missing name gives none, while a
 * missing runtime only shortens the name.
 */
#include "clean/engine/simulator_devices.h"

#include "platform/file_identity.h"

#include <QStringList>

namespace CleanScanner {

namespace {

constexpr qsizetype kPropertyListLimit = 999999;
constexpr std::int64_t kShutDownState = 1;

// The platform and version a runtime identifier ends in:
// "com.apple.CoreSimulator.SimRuntime.iOS-17-2" gives "iOS 17.2".
QString runtimeVersion(const platform::PlistValue& device) {
    const std::optional<QString> runtime = device.stringValue(u"runtime");
    if (!runtime) return {};
    const QStringList parts = runtime->split(u'.', Qt::SkipEmptyParts);
    if (parts.isEmpty()) return {};
    QString version = parts.last();
    // Has to come before the general dash replacement: "iOS-17-2" becomes "iOS 17-2" here and "iOS
    // 17.2" below, while the reverse order would leave "iOS.17.2".
    version.replace(QStringLiteral("iOS-"), QStringLiteral("iOS "));
    version.replace(u'-', u'.');
    return version;
}

}  // namespace

std::optional<platform::PlistValue> plist(const QString& path) {
    const std::optional<FileIdentity> identity = FileIdentity::read(path);
    // A folder, pipe or device node under this name is turned down before anything tries to read
    // it.
    if (!identity || identity->kind != S_IFREG) return std::nullopt;
    platform::PlistLimits limits;
    limits.maxBytes = kPropertyListLimit;
    std::optional<platform::PlistValue> value = platform::readPropertyListFile(path, limits);
    // Callers look up keys directly, so a list whose root is not a dictionary counts as
    // unreadable.
    if (!value || !value->dictionary()) return std::nullopt;
    return value;
}

std::optional<QString> simulatorName(const QString& device) {
    const std::optional<platform::PlistValue> properties = plist(device + QStringLiteral("/device.plist"));
    if (!properties) return std::nullopt;
    const platform::PlistValue* state = properties->value(u"state");
    // A missing state is refused just like a running device.
    if (!state || state->integer() != kShutDownState) return std::nullopt;
    const std::optional<QString> name = properties->stringValue(u"name");
    if (!name) return std::nullopt;
    const QString version = runtimeVersion(*properties);
    if (version.isEmpty()) return name;
    return *name + QStringLiteral(" on ") + version;
}

}  // namespace CleanScanner
