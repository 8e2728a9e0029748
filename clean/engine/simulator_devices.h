#pragma once

// Reading simulator devices: whether a device is shut down and what it is
// called. The developer catalogue offers only the data of shut-down devices,
// and removal asks again before it deletes any.

#include "platform/property_list.h"

#include <QString>

#include <optional>

namespace CleanScanner {

// The top-level dictionary of the small property list at `path`: a real
// file (not a link) below 1,000,000 bytes. None for anything else, and for a
// file that does not parse or holds no dictionary.
std::optional<platform::PlistValue> plist(const QString& path);

// The display name of the simulator device in the folder `device`, such as
// "iPhone 15 on iOS 17.2", from its device.plist; none unless the device is
// shut down and named.
std::optional<QString> simulatorName(const QString& device);

}  // namespace CleanScanner
