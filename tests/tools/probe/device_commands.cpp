/*
 * Drives the device services from the command line: a raw power assertion, Stay Awake, Wipe Mode,
 * the live monitor and the list of running applications. The three long-running commands share one
 * pattern: they connect printing slots to the change signals of a service object, then run the Qt
 * event loop until a slot calls quit. Slots are connected before the service is asked to start, so
 * changes it publishes at once are printed as well. Values that may be absent are printed as JSON
 * null.
 */
#include "tests/tools/probe/commands.h"
#include "tests/tools/probe/json_text.h"

#include "platform/clock.h"
#include "platform/power_assertion.h"
#include "platform/running_applications.h"
#include "services/awake_mode.h"
#include "services/device_tools.h"
#include "services/monitor.h"
#include "services/screen_cover.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <memory>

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
    // Only the request itself is timed here; heldSeconds below repeats the SECONDS argument.
    const double asked = platform::uptime() - start;
    // A refused assertion is a result and not an error: it prints held false and returns 0. There
    // is no id to release on this path.
    if (!id) {
        printLine(QStringLiteral("{\"held\":false,\"askSeconds\":%1}").arg(asked));
        return 0;
    }
    // usleep takes microseconds, so 0.25 seconds become 250000. The call blocks this thread, which
    // needs no event loop to keep the assertion.
    QThread::usleep(static_cast<unsigned long>(seconds * 1e6));
    platform::releasePowerAssertion(*id);
    printLine(QStringLiteral("{\"held\":true,\"askSeconds\":%1,\"heldSeconds\":%2}").arg(asked).arg(seconds));
    return 0;
}

void printObject(const QJsonObject& object) {
    printLine(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

// Prints an absent value as null, so the key stays in the object and a reader can tell "no value"
// from 0.
QJsonValue optionalNumber(const std::optional<double>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Prints every change the tools publish, as {"FIELD": VALUE}, in order.
void printChanges(DeviceTools& tools) {
    // The slots read the value back from tools when the signal arrives. They capture tools by
    // reference, which holds because tools is also the context object: the connections end with
    // it.
    QObject::connect(&tools, &DeviceTools::awakeActiveChanged, &tools,
                     [&tools] { printObject({{QStringLiteral("awakeActive"), tools.awakeActive()}}); });
    QObject::connect(&tools, &DeviceTools::awakeUntilChanged, &tools, [&tools] {
        printObject({{QStringLiteral("awakeUntil"), tools.awakeUntil()
                                                        ? QJsonValue(tools.awakeUntil()->toString(Qt::ISODate))
                                                        : QJsonValue(QJsonValue::Null)}});
    });
    QObject::connect(&tools, &DeviceTools::screenCoveredChanged, &tools,
                     [&tools] { printObject({{QStringLiteral("screenCovered"), tools.screenCovered()}}); });
    QObject::connect(&tools, &DeviceTools::errorChanged, &tools, [&tools] {
        printObject({{QStringLiteral("error"),
                      tools.error() ? QJsonValue(*tools.error()) : QJsonValue(QJsonValue::Null)}});
    });
}

// keep-awake --minutes M --mode RAW: Stay Awake as the Tools page starts it;
// runs until it ends (M minutes, or at once when refused; 0 keeps it until
// the probe is stopped).
int keepAwakeCommand(const QStringList& arguments) {
    // Options are matched by position, so --mode before --minutes is refused.
    if (arguments.size() != 4 || arguments[0] != QStringLiteral("--minutes") || arguments[2] != QStringLiteral("--mode"))
        return usageError(QStringLiteral("keep-awake --minutes M --mode \"Display\"|\"Background tasks\"|\"Display and tasks\""));
    bool ok = false;
    const int minutes = arguments[1].toInt(&ok);
    const auto mode = fromRaw<AwakeMode>(arguments[3]);
    if (!ok || minutes < 0) return usageError(QStringLiteral("keep-awake: M must be whole minutes"));
    if (!mode) return usageError(QStringLiteral("keep-awake: no mode named %1").arg(arguments[3]));
    // Stay Awake needs no covering windows here, so no ScreenCover is given.
    DeviceTools tools(nullptr);
    printChanges(tools);
    // Connected after printChanges, because Qt calls slots in the order of connection: the final
    // awakeActive false is printed before the loop is told to quit.
    QObject::connect(&tools, &DeviceTools::awakeActiveChanged, &tools, [&tools] {
        if (!tools.awakeActive()) QCoreApplication::quit();
    });
    tools.keepAwake(minutes, *mode);
    // quit does nothing while no event loop runs. If keepAwake has already ended or was refused,
    // the slot above has fired too early or not at all, and exec would then wait for a change that
    // has already passed.
    if (!tools.awakeActive()) return 0;
    return QCoreApplication::exec();
}

// A probe has no screens: this stands in for the covering windows, one
// screen, never pressed.
class ProbeCover : public ScreenCover {
public:
    // The callback is dropped, so this cover can't end the wipe; the command waits for tools to
    // report the screen as uncovered.
    int show(std::function<void()>) override { return 1; }
    void hide() override {}
};

// wipe --seconds S: Wipe Mode as the Tools page starts it; runs until it ends.
int wipeCommand(const QStringList& arguments) {
    if (arguments.size() != 2 || arguments[0] != QStringLiteral("--seconds"))
        return usageError(QStringLiteral("wipe --seconds S"));
    bool ok = false;
    const int seconds = arguments[1].toInt(&ok);
    // Only the number format is checked here. Zero and negative values go on to coverScreen, and
    // the check after that call shows whether the screen was covered.
    if (!ok) return usageError(QStringLiteral("wipe: S must be whole seconds"));
    DeviceTools tools(std::make_unique<ProbeCover>());
    printChanges(tools);
    QObject::connect(&tools, &DeviceTools::screenCoveredChanged, &tools, [&tools] {
        if (!tools.screenCovered()) QCoreApplication::quit();
    });
    tools.coverScreen(seconds);
    // As in keepAwakeCommand, the loop is entered only when there is a later change to wait for.
    if (!tools.screenCovered()) return 0;
    return QCoreApplication::exec();
}

// monitor --ticks N: the live monitor on this machine; prints each value it
// publishes, in order, until N samples have been published.
int monitorCommand(const QStringList& arguments) {
    if (arguments.size() != 2 || arguments[0] != QStringLiteral("--ticks"))
        return usageError(QStringLiteral("monitor --ticks N"));
    bool ok = false;
    const int ticks = arguments[1].toInt(&ok);
    if (!ok || ticks < 1) return usageError(QStringLiteral("monitor: N must be 1 or more"));
    Monitor monitor;
    // Counts sampleChanged signals alone; cpu, network and diskIO lines don't bring the end
    // nearer. The slot holds it by reference, which is sound because exec returns before it goes
    // out of scope.
    int published = 0;
    QObject::connect(&monitor, &Monitor::cpuChanged, &monitor,
                     [&monitor] { printObject({{QStringLiteral("cpu"), optionalNumber(monitor.cpu())}}); });
    QObject::connect(&monitor, &Monitor::networkChanged, &monitor, [&monitor] {
        const auto network = monitor.network();
        printObject({{QStringLiteral("network"),
                      network ? QJsonValue(QJsonObject{{QStringLiteral("down"), static_cast<qint64>(network->down)},
                                                       {QStringLiteral("up"), static_cast<qint64>(network->up)}})
                              : QJsonValue(QJsonValue::Null)}});
    });
    QObject::connect(&monitor, &Monitor::diskIOChanged, &monitor, [&monitor] {
        const auto disk = monitor.diskIO();
        printObject({{QStringLiteral("diskIO"), disk ? QJsonValue(QJsonObject{{QStringLiteral("read"), disk->read},
                                                                              {QStringLiteral("write"), disk->write}})
                                                     : QJsonValue(QJsonValue::Null)}});
    });
    QObject::connect(&monitor, &Monitor::sampleChanged, &monitor, [&monitor, &published, ticks] {
        // Relies on sample() holding a value whenever sampleChanged is emitted; an empty one must
        // not be dereferenced.
        const SystemSample& sample = *monitor.sample();
        QJsonArray history;
        for (const double value : monitor.cpuHistory()) history.append(value);
        printObject({{QStringLiteral("sample"),
                      QJsonObject{{QStringLiteral("timestamp"), sample.timestamp},
                                  {QStringLiteral("memoryUsed"), static_cast<qint64>(sample.memoryUsed)},
                                  {QStringLiteral("processCount"), sample.processes.size()},
                                  {QStringLiteral("zombieCount"), static_cast<qint64>(sample.zombieCount)},
                                  {QStringLiteral("cpuHistory"), history}}}});
        // With --ticks 3 the third sample raises published to 3 and quits. Its line is already
        // printed, since the count follows the printing.
        if (++published >= ticks) QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

// running-apps: what platform::runningApplications() sees, one line each.
int runningAppsCommand(const QStringList& arguments) {
    if (!arguments.isEmpty()) return usageError(QStringLiteral("running-apps takes no arguments"));
    for (const platform::RunningApplication& app : platform::runningApplications()) {
        printObject({{QStringLiteral("pid"), app.pid},
                     {QStringLiteral("bundleIdentifier"), app.bundleIdentifier},
                     {QStringLiteral("localizedName"),
                      app.localizedName ? QJsonValue(*app.localizedName) : QJsonValue(QJsonValue::Null)}});
    }
    return 0;
}

}  // namespace

void addDeviceCommands(std::vector<Command>& commands) {
    commands.push_back({"power-hold", "TYPE SECONDS", powerHoldCommand});
    commands.push_back({"keep-awake", "--minutes M --mode RAW", keepAwakeCommand});
    commands.push_back({"wipe", "--seconds S", wipeCommand});
    commands.push_back({"monitor", "--ticks N", monitorCommand});
    commands.push_back({"running-apps", "", runningAppsCommand});
}

}  // namespace probe
