#include "tests/tools/probe/commands.h"
#include "tests/tools/probe/json_text.h"

#include "platform/clock.h"
#include "platform/power_assertion.h"

#include <QThread>

namespace probe {

namespace {

// power-hold TYPE SECONDS: takes one power assertion, keeps it, lets it go.
int powerHoldCommand(const QStringList& arguments) {
    if (arguments.size() != 2) return usageError(QStringLiteral("power-hold: TYPE SECONDS"));
    bool ok = false;
    const double seconds = arguments[1].toDouble(&ok);
    if (!ok || seconds < 0) return usageError(QStringLiteral("power-hold: SECONDS must be a number of seconds"));
    const double start = platform::uptime();
    const std::optional<std::uint32_t> id =
        platform::createPowerAssertion(arguments[0], QStringLiteral("Velmoret \u00B7 Stay Awake"));
    const double asked = platform::uptime() - start;
    if (!id) {
        printLine(QStringLiteral("{\"held\":false,\"askSeconds\":%1}").arg(asked));
        return 0;
    }
    QThread::usleep(static_cast<unsigned long>(seconds * 1e6));
    platform::releasePowerAssertion(*id);
    printLine(QStringLiteral("{\"held\":true,\"askSeconds\":%1,\"heldSeconds\":%2}").arg(asked).arg(seconds));
    return 0;
}

}  // namespace

void addDeviceCommands(std::vector<Command>& commands) {
    commands.push_back({"power-hold", "TYPE SECONDS", powerHoldCommand});
}

}  // namespace probe
