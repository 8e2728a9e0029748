#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

// Keeps the machine from sleeping while the user is idle. `type` is one of
// the system's assertion types: "PreventUserIdleDisplaySleep" keeps the
// display on, "PreventUserIdleSystemSleep" keeps the machine running; any
// other type is refused. `name` is what the system shows as the holder.
// Gives the id of the held assertion, or none when the system refuses it (no
// system bus, no login manager, an unknown type). The assertion ends with
// releasePowerAssertion() or with this process. GUI thread only.
std::optional<std::uint32_t> createPowerAssertion(const QString& type, const QString& name);

// Releases an assertion that createPowerAssertion() gave; an unknown id is
// passed over.
void releasePowerAssertion(std::uint32_t id);

namespace testing {
// Replaces both calls until cleared, so that callers run without a bus.
struct PowerAssertions {
    std::function<std::optional<std::uint32_t>(const QString& type, const QString& name)> create;
    std::function<void(std::uint32_t id)> release;
};
void setPowerAssertions(PowerAssertions replacement);
void clearPowerAssertions();

// Asks the login manager on the bus at `address` instead of the system bus
// (empty: the system bus again), so that the real calls can be tested
// against a private bus.
void setPowerAssertionBus(const QString& address);
}  // namespace testing

}  // namespace platform
