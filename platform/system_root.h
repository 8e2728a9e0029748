#pragma once

#include <QString>

namespace platform {

// Absolute system folders ("/Applications", "/Library/...") are reached
// through one prefix. It is empty in the app; tests set it to a fixture
// folder so that nothing outside their temporary tree is read or changed.
QString systemRoot();

// The system folder `absolutePath` (beginning with "/") under the prefix.
QString systemPath(const QString& absolutePath);

namespace testing {
// Sets the prefix for this process. Only tests call it.
void setSystemRoot(const QString& root);
}  // namespace testing

}  // namespace platform
