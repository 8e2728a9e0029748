/*
 * Reads system samples and derives rates and a health score from them, either live or from JSON on
 * standard input. The live command prints a sample, and with an interval also takes a second one
 * and compares the two. The other two commands rebuild samples from that same JSON shape, so the
 * calculations can be repeated on fixed data without touching the machine. sampleJson and
 * sampleFromJson are the two ends of this exchange: a key or an array order changed in one has to
 * change in the other.
 */
#include "tests/tools/probe/commands.h"

#include "platform/system_root.h"
#include "services/system_sample.h"

#include <QFile>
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

// QJsonValue has no unsigned 64-bit form, so counters go through qint64, which keeps them integers
// instead of rounding them to a double.
QJsonValue counter(std::uint64_t value) { return QJsonValue(static_cast<qint64>(value)); }

// Null marks a reading that isn't there. sampleFromJson depends on this, as it takes an optional
// number only when the key holds one.
template <typename T>
QJsonValue optionalValue(const std::optional<T>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Separate from the template because std::int64_t and qint64 can be different types of the same
// size, and the conversion to QJsonValue would then be ambiguous.
QJsonValue optionalInteger(const std::optional<std::int64_t>& value) {
    return value ? QJsonValue(static_cast<qint64>(*value)) : QJsonValue(QJsonValue::Null);
}

// No battery gives null for the whole object; with a battery, its optional readings can still be
// null one by one.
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
    // The array order is received, then sent. sampleFromJson reads the same two positions.
    for (auto it = sample.interfaces.cbegin(); it != sample.interfaces.cend(); ++it)
        interfaces.insert(it.key(), QJsonArray{counter(it->received), counter(it->sent)});
    QJsonArray load;
    for (double value : sample.load) load.append(value);

    // Sorts a copy, so that "processes" below keeps the order of the sample. The stable sort
    // leaves processes with equal memory in that order too, which keeps the short list repeatable.
    QList<ProcessRow> largest = sample.processes;
    std::stable_sort(largest.begin(), largest.end(),
                     [](const ProcessRow& a, const ProcessRow& b) { return a.memory > b.memory; });
    QJsonArray processes;
    // mid stops at the end of the list, so with fewer than five processes it returns those there
    // are.
    for (const ProcessRow& row : largest.mid(0, kProcessesShown)) {
        processes.append(QJsonObject{{QStringLiteral("pid"), static_cast<qint64>(row.pid)},
                                     {QStringLiteral("name"), row.name},
                                     {QStringLiteral("cpu"), row.cpu},
                                     {QStringLiteral("memory"), static_cast<qint64>(row.memory)}});
    }
    QJsonArray rows;
    for (const ProcessRow& row : sample.processes) {
        rows.append(QJsonObject{{QStringLiteral("pid"), static_cast<qint64>(row.pid)},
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
        {QStringLiteral("processes"), rows},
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

// Adds its three keys to an object the caller owns, so the rates can stand beside the fields of a
// sample or alone. healthCommand reads "cpu" and "diskIO" back under the same names.
void ratesJson(const std::optional<double>& cpu, const std::optional<NetworkRates>& network,
               const std::optional<DiskRates>& disk, QJsonObject* out) {
    out->insert(QStringLiteral("cpu"), optionalValue(cpu));
    out->insert(QStringLiteral("network"),
                network ? QJsonValue(QJsonObject{{QStringLiteral("down"), static_cast<qint64>(network->down)},
                                                 {QStringLiteral("up"), static_cast<qint64>(network->up)}})
                        : QJsonValue(QJsonValue::Null));
    out->insert(QStringLiteral("diskIO"), disk ? QJsonValue(QJsonObject{{QStringLiteral("read"), disk->read},
                                                                        {QStringLiteral("write"), disk->write}})
                                               : QJsonValue(QJsonValue::Null));
}

// Prints the score with the factors behind it, in the order in which health lists them.
QJsonObject healthJson(const HealthScore& health) {
    QJsonArray factors;
    for (const HealthFactor& factor : health.factors)
        factors.append(QJsonObject{{QStringLiteral("name"), factor.name}, {QStringLiteral("penalty"), factor.penalty}});
    return QJsonObject{{QStringLiteral("score"), health.score},
                       {QStringLiteral("label"), health.label},
                       {QStringLiteral("factors"), factors}};
}

// sample [--rates S] [--root DIR]: one sample; with --rates, a second one S
// seconds later and the rates and health score between the two. --root
// reads /proc and /sys under DIR, the process table included.
int sampleCommand(const QStringList& arguments) {
    std::optional<double> interval;
    std::optional<QString> root;
    // Options come in pairs of name and value, hence the step of two. An option without a value is
    // caught before i + 1 is read, and a repeated option keeps its last value.
    for (qsizetype i = 0; i < arguments.size(); i += 2) {
        if (i + 1 >= arguments.size()) return usageError(QStringLiteral("%1 needs a value").arg(arguments[i]));
        const QString& value = arguments[i + 1];
        if (arguments[i] == QStringLiteral("--rates")) {
            bool ok = false;
            interval = value.toDouble(&ok);
            if (!ok || !std::isfinite(*interval) || *interval <= 0 || *interval > 600)
                return usageError(QStringLiteral("--rates needs seconds (up to 600)"));
        } else if (arguments[i] == QStringLiteral("--root")) {
            root = value;
        } else {
            return usageError(QStringLiteral("sample [--rates S] [--root DIR]"));
        }
    }
    // The root must be set before the first read, or the two samples could come from different
    // trees. This is the same setter that the global --sysroot option uses, called later.
    if (root) platform::testing::setSystemRoot(*root);

    const SystemSample first = SystemSample::read();
    if (!interval) {
        printLine(QString::fromUtf8(QJsonDocument(sampleJson(first)).toJson(QJsonDocument::Compact)));
        return 0;
    }
    // The upper limit of 600 seconds gives 600000000 microseconds, which fits even a 32-bit
    // unsigned long.
    QThread::usleep(static_cast<unsigned long>(*interval * 1e6));
    const SystemSample second = SystemSample::read();
    // The later sample is asked and gets the earlier one as its argument. Both results are kept
    // because they serve the printed rates and the health score, so the two can't disagree.
    const auto cpu = second.cpuPercent(first);
    const auto disk = second.diskRates(first);
    // The fields printed are those of the second sample; the first serves only as the base for the
    // rates.
    QJsonObject out = sampleJson(second);
    ratesJson(cpu, second.networkRates(first), disk, &out);
    out.insert(QStringLiteral("health"), healthJson(second.health(cpu, disk)));
    printLine(QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact)));
    return 0;
}

// The sample fields the rates and the health score read, from the shape
// `sample` prints; missing fields keep their neutral values.
SystemSample sampleFromJson(const QJsonObject& object) {
    SystemSample sample;
    // A missing key gives an empty array here, so cpuTicks simply stays empty.
    for (const QJsonValue tick : object.value(QStringLiteral("cpuTicks")).toArray())
        sample.cpuTicks.push_back(static_cast<std::uint32_t>(tick.toInteger()));
    sample.memoryUsed = object.value(QStringLiteral("memoryUsed")).toInteger();
    sample.memoryTotal = object.value(QStringLiteral("memoryTotal")).toInteger();
    // The type is tested first because toInteger turns null into 0, and an absent reading would
    // then look like a real zero. The same holds for gpu and for the optional battery readings
    // below.
    if (object.value(QStringLiteral("swap")).isDouble()) sample.swap = object.value(QStringLiteral("swap")).toInteger();
    if (object.value(QStringLiteral("gpu")).isDouble()) sample.gpu = object.value(QStringLiteral("gpu")).toDouble();
    sample.diskFree = object.value(QStringLiteral("diskFree")).toInteger();
    sample.diskTotal = object.value(QStringLiteral("diskTotal")).toInteger();
    sample.uptime = object.value(QStringLiteral("uptime")).toDouble();
    sample.timestamp = object.value(QStringLiteral("timestamp")).toDouble();
    const QJsonObject interfaces = object.value(QStringLiteral("interfaces")).toObject();
    // The totals are added up from the interfaces, and the "received" and "sent" keys of the input
    // are not read. With eth0 [100, 40] and wlan0 [50, 10] received becomes 150 and sent 50.
    for (auto it = interfaces.begin(); it != interfaces.end(); ++it) {
        // An array that is too short gives an undefined value at the missing place, which
        // toInteger reads as 0.
        const QJsonArray counters = it->toArray();
        sample.interfaces.insert(it.key(), {static_cast<std::uint64_t>(counters.at(0).toInteger()),
                                            static_cast<std::uint64_t>(counters.at(1).toInteger())});
        sample.received += static_cast<std::uint64_t>(counters.at(0).toInteger());
        sample.sent += static_cast<std::uint64_t>(counters.at(1).toInteger());
    }
    for (const QJsonValue value : object.value(QStringLiteral("load")).toArray()) sample.load.push_back(value.toDouble());
    sample.memoryPercent = object.value(QStringLiteral("memoryPercent")).toDouble();
    sample.pressure = object.value(QStringLiteral("pressure")).toInt();
    sample.diskRead = static_cast<std::uint64_t>(object.value(QStringLiteral("diskRead")).toInteger());
    sample.diskWritten = static_cast<std::uint64_t>(object.value(QStringLiteral("diskWritten")).toInteger());
    // Only the count is read back; the lists of zombies and processes stay empty in a rebuilt
    // sample.
    sample.zombieCount = object.value(QStringLiteral("zombieCount")).toInteger();
    const QJsonValue battery = object.value(QStringLiteral("battery"));
    // Null or a missing key leaves the battery unset, which is not the same as a battery with a
    // charge of 0.
    if (battery.isObject()) {
        const QJsonObject b = battery.toObject();
        BatteryReading reading;
        reading.charge = b.value(QStringLiteral("charge")).toInt();
        if (b.value(QStringLiteral("cycles")).isDouble()) reading.cycles = b.value(QStringLiteral("cycles")).toInt();
        if (b.value(QStringLiteral("health")).isDouble()) reading.health = b.value(QStringLiteral("health")).toInt();
        reading.connected = b.value(QStringLiteral("connected")).toBool();
        reading.charging = b.value(QStringLiteral("charging")).toBool();
        if (b.value(QStringLiteral("temperature")).isDouble())
            reading.temperature = b.value(QStringLiteral("temperature")).toDouble();
        sample.battery = reading;
    }
    return sample;
}

// Reads until the end of the input, so the command waits for as long as the other side keeps it
// open. A failed open and a JSON error both give nullopt, and the callers report the two with the
// same message.
std::optional<QJsonDocument> readStandardInput() {
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) return std::nullopt;
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(input.readAll(), &error);
    if (error.error != QJsonParseError::NoError) return std::nullopt;
    return document;
}

// rates: two samples as a JSON array [earlier, later] on standard input (the
// shape `sample` prints); prints the processor load, network and disk rates.
int ratesCommand(const QStringList& arguments) {
    if (!arguments.isEmpty()) return usageError(QStringLiteral("rates takes its two samples on standard input"));
    const auto document = readStandardInput();
    // The document is tested before it is used, and the size before its elements. A wrong shape
    // gives status 2 with nothing on standard output.
    if (!document || !document->isArray() || document->array().size() != 2)
        return usageError(QStringLiteral("rates: standard input must be a JSON array of two samples"));
    // The order in the array matters, as position 0 is the base for the rates. An element that
    // isn't an object is read as an empty one and gives a sample of neutral values.
    const SystemSample earlier = sampleFromJson(document->array().at(0).toObject());
    const SystemSample later = sampleFromJson(document->array().at(1).toObject());
    QJsonObject out;
    ratesJson(later.cpuPercent(earlier), later.networkRates(earlier), later.diskRates(earlier), &out);
    printLine(QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact)));
    return 0;
}

// health: one sample on standard input, with "cpu" (percent or null) and
// "diskIO" ({"read","write"} in bytes a second, or null) beside its fields;
// prints the health score.
int healthCommand(const QStringList& arguments) {
    if (!arguments.isEmpty()) return usageError(QStringLiteral("health takes its sample on standard input"));
    const auto document = readStandardInput();
    if (!document || !document->isObject())
        return usageError(QStringLiteral("health: standard input must be a JSON sample object"));
    // One object serves twice: sampleFromJson takes the sample fields, and the lines below take
    // the two rates. The output of sample with --rates has both and can be passed in as it is.
    const QJsonObject object = document->object();
    const SystemSample sample = sampleFromJson(object);
    std::optional<double> cpu;
    // Without a number cpu stays unset, so health is told that the load is unknown and not that it
    // is 0.
    if (object.value(QStringLiteral("cpu")).isDouble()) cpu = object.value(QStringLiteral("cpu")).toDouble();
    std::optional<DiskRates> disk;
    // Null or a missing key leaves the disk rates unset as a whole. Inside an object a missing
    // "read" or "write" counts as 0.
    if (object.value(QStringLiteral("diskIO")).isObject()) {
        const QJsonObject io = object.value(QStringLiteral("diskIO")).toObject();
        disk = DiskRates{io.value(QStringLiteral("read")).toDouble(), io.value(QStringLiteral("write")).toDouble()};
    }
    printLine(QString::fromUtf8(QJsonDocument(healthJson(sample.health(cpu, disk))).toJson(QJsonDocument::Compact)));
    return 0;
}

}  // namespace

void addSamplingCommands(std::vector<Command>& commands) {
    commands.push_back({"sample", "[--rates S] [--root DIR] [--ps-file FILE]", sampleCommand});
    commands.push_back({"rates", "(two samples as a JSON array on standard input)", ratesCommand});
    commands.push_back({"health", "(a sample with cpu and diskIO as JSON on standard input)", healthCommand});
}

}  // namespace probe
