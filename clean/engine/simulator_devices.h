#pragma once

// Reading simulator devices: whether a device is shut down and what it is
// called. Removal asks again before it deletes any of a device's data.

#include <QString>

#include <optional>

namespace CleanScanner {

// The display name of the simulator device in the folder `device`, such as
// "iPhone 15 on iOS 17.2", from its device.plist; none unless the device is
// shut down and named.
std::optional<QString> simulatorName(const QString& device);

}  // namespace CleanScanner
