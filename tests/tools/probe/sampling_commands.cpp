#include "tests/tools/probe/commands.h"

#include "services/system_sample.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace probe {

namespace {

// Processes shown by the summary, the largest first.
constexpr qsizetype kProcessesShown = 5;

QJsonValue counter(std::uint64_t value) { return QJsonValue(static_cast<qint64>(value)); }

template <typename T>
QJsonValue optionalValue(const std::optional<T>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue optionalInteger(const std::optional<std::int64_t>& value) {
    return value ? QJsonValue(static_cast<qint64>(*value)) : QJsonValue(QJsonValue::Null);
}

QJsonValue batteryJson(const std::optional<BatteryReading>& battery) {
    if (!battery) return QJsonValue::Null;
    return QJsonObject{
        {QStringLiteral("charge"), battery->charge},
        {QStringLiteral("cycles"), optionalValue(battery->cycles)},
        {QStringLiteral("health"), optionalValue(battery->health)},
        {QStringLiteral("connected"), battery->connected},
        {QStringLiteral("charging"), battery->charging},
        {QStringLiteral("temperature"), optionalValue(battery->temperature)},
    };
}

QJsonObject sampleJson(const SystemSample& sample) {
    QJsonArray ticks;
    for (std::uint32_t tick : sample.cpuTicks) ticks.append(static_cast<qint64>(tick));
    QJsonObject interfaces;
    for (auto it = sample.interfaces.cbegin(); it != sample.interfaces.cend(); ++it)
        interfaces.insert(it.key(), QJsonArray{counter(it->received), counter(it->sent)});
    QJsonArray load;
    for (double value : sample.load) load.append(value);

    QList<ProcessRow> largest = sample.processes;
    std::stable_sort(largest.begin(), largest.end(),
                     [](const ProcessRow& a, const ProcessRow& b) { return a.memory > b.memory; });
    QJsonArray processes;
    for (const ProcessRow& row : largest.mid(0, kProcessesShown)) {
        processes.append(QJsonObject{{QStringLiteral("pid"), static_cast<qint64>(row.pid)},
                                     {QStringLiteral("name"), row.name},
                                     {QStringLiteral("cpu"), row.cpu},
                                     {QStringLiteral("memory"), static_cast<qint64>(row.memory)}});
    }
    QJsonArray zombies;
    for (const ZombieParent& parent : sample.zombies) {
        zombies.append(QJsonObject{{QStringLiteral("parent"), static_cast<qint64>(parent.parent)},
                                   {QStringLiteral("name"), parent.name},
                                   {QStringLiteral("count"), static_cast<qint64>(parent.count)}});
    }

    return QJsonObject{
        {QStringLiteral("cpuTicks"), ticks},
        {QStringLiteral("memoryUsed"), static_cast<qint64>(sample.memoryUsed)},
        {QStringLiteral("memoryTotal"), static_cast<qint64>(sample.memoryTotal)},
        {QStringLiteral("swap"), optionalInteger(sample.swap)},
        {QStringLiteral("gpu"), optionalValue(sample.gpu)},
        {QStringLiteral("battery"), batteryJson(sample.battery)},
        {QStringLiteral("diskFree"), static_cast<qint64>(sample.diskFree)},
        {QStringLiteral("diskTotal"), static_cast<qint64>(sample.diskTotal)},
        {QStringLiteral("uptime"), sample.uptime},
        {QStringLiteral("received"), counter(sample.received)},
        {QStringLiteral("sent"), counter(sample.sent)},
        {QStringLiteral("processCount"), sample.processes.size()},
        {QStringLiteral("largestProcesses"), processes},
        {QStringLiteral("timestamp"), sample.timestamp},
        {QStringLiteral("interfaces"), interfaces},
        {QStringLiteral("load"), load},
        {QStringLiteral("memoryPercent"), sample.memoryPercent},
        {QStringLiteral("pressure"), sample.pressure},
        {QStringLiteral("diskRead"), counter(sample.diskRead)},
        {QStringLiteral("diskWritten"), counter(sample.diskWritten)},
        {QStringLiteral("zombies"), zombies},
        {QStringLiteral("zombieCount"), static_cast<qint64>(sample.zombieCount)},
    };
}

// sample [--rates S]: one sample; with --rates, a second one S seconds later
// and the rates and health score between the two.
int sampleCommand(const QStringList& arguments) {
    std::optional<double> interval;
    if (arguments.size() == 2 && arguments[0] == QStringLiteral("--rates")) {
        bool ok = false;
        interval = arguments[1].toDouble(&ok);
        if (!ok || !std::isfinite(*interval) || *interval <= 0 || *interval > 600)
            return usageError(QStringLiteral("--rates needs seconds (up to 600)"));
    } else if (!arguments.isEmpty()) {
        return usageError(QStringLiteral("sample [--rates S]"));
    }

    const SystemSample first = SystemSample::read();
    if (!interval) {
        printLine(QString::fromUtf8(QJsonDocument(sampleJson(first)).toJson(QJsonDocument::Compact)));
        return 0;
    }
    QThread::usleep(static_cast<unsigned long>(*interval * 1e6));
    const SystemSample second = SystemSample::read();
    const auto cpu = second.cpuPercent(first);
    const auto network = second.networkRates(first);
    const auto disk = second.diskRates(first);
    const HealthScore health = second.health(cpu, disk);

    QJsonArray factors;
    for (const HealthFactor& factor : health.factors)
        factors.append(QJsonObject{{QStringLiteral("name"), factor.name}, {QStringLiteral("penalty"), factor.penalty}});
    QJsonObject out = sampleJson(second);
    out.insert(QStringLiteral("cpu"), optionalValue(cpu));
    out.insert(QStringLiteral("network"),
               network ? QJsonValue(QJsonObject{{QStringLiteral("down"), static_cast<qint64>(network->down)},
                                                {QStringLiteral("up"), static_cast<qint64>(network->up)}})
                       : QJsonValue(QJsonValue::Null));
    out.insert(QStringLiteral("diskIO"), disk ? QJsonValue(QJsonObject{{QStringLiteral("read"), disk->read},
                                                                       {QStringLiteral("write"), disk->write}})
                                              : QJsonValue(QJsonValue::Null));
    out.insert(QStringLiteral("health"), QJsonObject{{QStringLiteral("score"), health.score},
                                                     {QStringLiteral("label"), health.label},
                                                     {QStringLiteral("factors"), factors}});
    printLine(QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact)));
    return 0;
}

}  // namespace

void addSamplingCommands(std::vector<Command>& commands) {
    commands.push_back({"sample", "[--rates S]", sampleCommand});
}

}  // namespace probe
