/*
 * Turns text in the formats of /proc and /sys into numbers and small records; nothing here opens a
 * file. The line-based parsers split at newlines, cut lines into fields with fieldsOf, and skip or
 * refuse what does not fit. Memory and swap figures both go through parseMeminfo, while the
 * per-process parsers work on string views with parseDecimal. Tick counts from parseProcessStat
 * and the seconds from parseUptime have the form psCpuPercent takes.
 */
#include "platform/linux/kernel_text.h"

#include <QList>

#include <charconv>
#include <cmath>
#include <limits>

namespace platform::kernel {

namespace {

// Runs of spaces and tabs shrink to one space first, so column padding makes no empty fields. A
// blank line still yields one empty field.
QList<QByteArray> fieldsOf(const QByteArray& line) { return line.simplified().split(' '); }

std::optional<std::uint64_t> unsignedField(const QByteArray& text) {
    bool ok = false;
    const std::uint64_t value = text.toULongLong(&ok, 10);
    return ok ? std::optional<std::uint64_t>(value) : std::nullopt;
}

// A missing attribute and one that is not a decimal number both give none. The text is trimmed
// because such files end in a newline.
std::optional<std::int64_t> signedAttribute(const QHash<QString, QByteArray>& attributes, const char* name) {
    const auto found = attributes.constFind(QString::fromLatin1(name));
    if (found == attributes.constEnd()) return std::nullopt;
    bool ok = false;
    const std::int64_t value = found->trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

// The ten-second average of one line of a pressure file ("some avg10=1.50
// avg60=...").
std::optional<double> tenSecondAverage(const QByteArray& line) {
    const QList<QByteArray> fields = fieldsOf(line);
    // Field 0 is the "some" or "full" label. The prefix "avg10=" is 6 characters long, so
    // "avg10=1.50" leaves "1.50".
    for (qsizetype i = 1; i < fields.size(); ++i) {
        if (!fields[i].startsWith("avg10=")) continue;
        bool ok = false;
        const double value = fields[i].mid(6).toDouble(&ok);
        if (ok && std::isfinite(value)) return value;
    }
    return std::nullopt;
}

// Succeeds only when the whole text is consumed: "12" passes, while "12x", " 12" and a number too
// large for the type fail.
template <typename Number>
bool parseDecimal(std::string_view text, Number& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<CpuLoadTicks> parseProcStat(const QByteArray& text) {
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = fieldsOf(line);
        // The exact match picks the line that sums all processors and passes over "cpu0", "cpu1"
        // and so on.
        if (fields.isEmpty() || fields[0] != "cpu") continue;
        // user nice system idle [iowait irq softirq steal ...]; kernels before
        // 2.6 stop after idle.
        std::vector<std::uint64_t> values;
        // Reading stops after steal. The guest times that may follow are already counted in user
        // and nice.
        for (qsizetype i = 1; i < fields.size() && i <= 8; ++i) {
            const auto value = unsignedField(fields[i]);
            if (!value) return std::nullopt;
            values.push_back(*value);
        }
        if (values.size() < 4) return std::nullopt;
        // Columns an old kernel leaves out count as 0, so the sums below can index all eight.
        values.resize(8, 0);
        CpuLoadTicks ticks;
        ticks.user = values[0];
        ticks.nice = values[1];
        // "cpu 10 2 5 80 3 1 1 4" gives user 10, nice 2, system 5 + 1 + 1 + 4 = 11 and idle 80 + 3
        // = 83.
        ticks.system = values[2] + values[5] + values[6] + values[7];
        ticks.idle = values[3] + values[4];
        return ticks;
    }
    return std::nullopt;
}

QHash<QByteArray, std::int64_t> parseMeminfo(const QByteArray& text) {
    QHash<QByteArray, std::int64_t> fields;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        const QList<QByteArray> parts = fieldsOf(line.mid(colon + 1));
        if (parts.isEmpty()) continue;
        bool ok = false;
        const std::int64_t value = parts[0].toLongLong(&ok, 10);
        if (!ok || value < 0) continue;
        if (parts.size() > 1 && parts[1] == "kB") {
            // Checked before multiplying, since a signed overflow would be undefined. A value of
            // "16 kB" is stored as 16384; one without a unit is stored as it stands.
            if (value > std::numeric_limits<std::int64_t>::max() / 1024) continue;
            fields.insert(line.left(colon).trimmed(), value * 1024);
        } else {
            fields.insert(line.left(colon).trimmed(), value);
        }
    }
    return fields;
}

std::optional<MemoryUsage> memoryUsageFromMeminfo(const QByteArray& text) {
    const auto fields = parseMeminfo(text);
    if (!fields.contains("MemTotal") || !fields.contains("MemAvailable")) return std::nullopt;
    const std::int64_t total = fields.value("MemTotal");
    const std::int64_t available = fields.value("MemAvailable");
    if (total <= 0) return std::nullopt;
    // Used memory is what is not available, held at 0 should the available figure exceed the
    // total.
    return MemoryUsage{total, std::max<std::int64_t>(0, total - available)};
}

std::optional<std::int64_t> swapUsedFromMeminfo(const QByteArray& text) {
    const auto fields = parseMeminfo(text);
    if (!fields.contains("SwapTotal") || !fields.contains("SwapFree")) return std::nullopt;
    // A system without swap reports 0 for both fields and so gets 0, not none.
    return std::max<std::int64_t>(0, fields.value("SwapTotal") - fields.value("SwapFree"));
}

int memoryPressureFromText(const QByteArray& text) {
    std::optional<double> some;
    std::optional<double> full;
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith("some "))
            some = tenSecondAverage(line);
        else if (line.startsWith("full "))
            full = tenSecondAverage(line);
    }
    if (!some && !full) return 0;
    // The full line is tested first because it gives the higher level. With some at 12 and full at
    // 3 the result is 2; with full at 10 it is 4; with both below 10 it is 1.
    if (full && *full >= 10) return 4;
    if (some && *some >= 10) return 2;
    return 1;
}

std::optional<std::uint64_t> parseSysfsNumber(const QByteArray& text) {
    const QByteArray trimmed = text.trimmed();
    bool ok = false;
    // The base follows from the prefix: "0x1f" gives 31, and "031" is also 31 because a leading
    // zero does not mean octal here.
    const std::uint64_t value =
        trimmed.startsWith("0x") ? trimmed.mid(2).toULongLong(&ok, 16) : trimmed.toULongLong(&ok, 10);
    return ok ? std::optional<std::uint64_t>(value) : std::nullopt;
}

std::optional<QString> parseDefaultRoute(const QByteArray& text) {
    constexpr std::uint64_t routeUp = 0x1;  // RTF_UP
    std::optional<QString> best;
    std::uint64_t bestMetric = 0;
    for (const QByteArray& line : text.split('\n')) {
        // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
        const QList<QByteArray> fields = fieldsOf(line);
        // A default route has both destination and mask zero. The heading line drops out here too,
        // as its second field is a word.
        if (fields.size() < 8 || fields[1] != "00000000" || fields[7] != "00000000") continue;
        bool flagsOk = false;
        // Flags are hexadecimal whereas the metric is decimal: "0003" has the up bit set.
        const std::uint64_t flags = fields[3].toULongLong(&flagsOk, 16);
        const auto metric = unsignedField(fields[6]);
        if (!flagsOk || !(flags & routeUp) || !metric) continue;
        // The lowest metric wins, and on a tie the earlier line stays.
        if (!best || *metric < bestMetric) {
            best = QString::fromUtf8(fields[0]);
            bestMetric = *metric;
        }
    }
    return best;
}

std::vector<DiskStatsRow> parseDiskStats(const QByteArray& text) {
    std::vector<DiskStatsRow> rows;
    for (const QByteArray& line : text.split('\n')) {
        // major minor name reads merged sectors-read ms writes merged sectors-written ...
        const QList<QByteArray> fields = fieldsOf(line);
        // The highest index used below is 9, so a shorter line is skipped. The counts are passed
        // on in sectors, not converted to bytes.
        if (fields.size() < 10) continue;
        const auto read = unsignedField(fields[5]);
        const auto written = unsignedField(fields[9]);
        if (!read || !written) continue;
        rows.push_back({QString::fromUtf8(fields[2]), *read, *written});
    }
    return rows;
}

QVariantMap batteryPropertiesFrom(const QHash<QString, QByteArray>& attributes, std::optional<bool> adapterOnline) {
    QVariantMap properties;
    const auto put = [&](const char* key, std::int64_t value) {
        properties.insert(QString::fromLatin1(key), QVariant::fromValue<qlonglong>(value));
    };
    // Energy (µWh) and charge (µAh) are two units of the same capacities; a
    // battery gives one family or the other. Without either, the kernel's
    // own percentage is the charge.
    bool capacities = false;
    for (const char* family : {"energy", "charge"}) {
        const QByteArray prefix(family);
        const auto now = signedAttribute(attributes, (prefix + "_now").constData());
        const auto full = signedAttribute(attributes, (prefix + "_full").constData());
        // A family counts only with both its present and its full value; otherwise the next one is
        // tried, so units are never mixed.
        if (!now || !full) continue;
        put("CurrentCapacity", *now);
        put("MaxCapacity", *full);
        put("AppleRawMaxCapacity", *full);
        if (const auto design = signedAttribute(attributes, (prefix + "_full_design").constData()))
            put("DesignCapacity", *design);
        capacities = true;
        break;
    }
    if (!capacities) {
        if (const auto percent = signedAttribute(attributes, "capacity")) {
            put("CurrentCapacity", *percent);
            // The percentage is expressed as a share of 100, so dividing current by maximum works
            // as it does for real capacities.
            put("MaxCapacity", 100);
        }
    }
    if (const auto cycles = signedAttribute(attributes, "cycle_count")) put("CycleCount", *cycles);
    // Tenths of a degree.
    if (const auto temperature = signedAttribute(attributes, "temp"))
        properties.insert(QStringLiteral("Temperature"), static_cast<double>(*temperature) / 10.0);

    const QByteArray status = attributes.value(QStringLiteral("status")).trimmed();
    properties.insert(QStringLiteral("IsCharging"), status == "Charging");
    // A battery that charges or holds its charge is on external power; an
    // adapter that says so itself is believed first.
    const bool connected =
        adapterOnline ? *adapterOnline : (status == "Charging" || status == "Not charging" || status == "Full");
    properties.insert(QStringLiteral("ExternalConnected"), connected);
    return properties;
}

std::optional<double> parseGpuBusyPercent(const QByteArray& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<ProcessStatFields> parseProcessStat(std::string_view text) {
    // A command may itself hold spaces and parentheses, so the first "(" and the last ")" mark it
    // off: "42 (a) b) S 1" has the command "a) b".
    const std::size_t open = text.find('(');
    const std::size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;

    ProcessStatFields fields;
    std::string_view pid = text.substr(0, open);
    while (!pid.empty() && pid.back() == ' ') pid.remove_suffix(1);
    if (!parseDecimal(pid, fields.pid)) return std::nullopt;
    fields.command = QByteArray(text.data() + open + 1, static_cast<qsizetype>(close - open - 1));

    // After the command: state (field 3), then numbers up to rss (field 24).
    std::string_view rest = text.substr(close + 1);
    // Fields 3 to 24 make 22 slots. The views point into the caller's text and are parsed before
    // returning, so the result keeps no reference to it.
    std::string_view values[22];
    std::size_t count = 0;
    while (count < std::size(values)) {
        const std::size_t start = rest.find_first_not_of(" \n");
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        // With no separator left the search gives npos, which the minimum turns into the rest of
        // the text.
        const std::size_t end = std::min(rest.find_first_of(" \n"), rest.size());
        values[count++] = rest.substr(0, end);
        rest.remove_prefix(end);
    }
    if (count < std::size(values) || values[0].size() != 1) return std::nullopt;
    fields.state = values[0][0];
    // Field n of the kernel's list sits at values[n - 3].
    if (!parseDecimal(values[4 - 3], fields.parent) || !parseDecimal(values[14 - 3], fields.userTicks) ||
        !parseDecimal(values[15 - 3], fields.systemTicks) || !parseDecimal(values[22 - 3], fields.startTicks) ||
        !parseDecimal(values[24 - 3], fields.residentPages))
        return std::nullopt;
    return fields;
}

std::optional<double> parseUptime(const QByteArray& text) {
    const QList<QByteArray> fields = fieldsOf(text);
    if (fields.isEmpty()) return std::nullopt;
    bool ok = false;
    const double seconds = fields[0].toDouble(&ok);
    // The first field is the time since boot; any later field is ignored.
    return ok && std::isfinite(seconds) && seconds >= 0 ? std::optional<double>(seconds) : std::nullopt;
}

double psCpuPercent(std::uint64_t ticks, std::uint64_t startTicks, double uptime, long hertz) {
    if (hertz <= 0) return 0;
    const double started = static_cast<double>(startTicks) / static_cast<double>(hertz);
    // A start later than the given uptime counts as no elapsed time, which ends in 0 instead of a
    // negative share.
    const double seconds = uptime >= started ? uptime - started : 0.0;
    if (seconds <= 0) return 0;
    // The share is in thousandths. With 250 ticks, start tick 1000, uptime 60 and 100 ticks a
    // second, the process has lived 50 seconds and used 2500 ms, giving 50 and so 5.0 percent.
    const double share = static_cast<double>(ticks * 1000ULL / static_cast<std::uint64_t>(hertz)) / seconds;
    // Converting a double beyond the range of unsigned is undefined, so large shares are capped
    // first.
    const auto permille = share >= 4294967295.0 ? 4294967295U : static_cast<unsigned>(share);
    // From 100 percent up the decimal is dropped by integer division: 1234 becomes 123.
    if (permille > 999) return static_cast<double>(permille / 10U);
    return static_cast<double>(permille) / 10.0;
}

std::optional<std::int64_t> parseStatmResident(std::string_view text) {
    // size resident shared text lib data dirty, in pages.
    const std::size_t first = text.find(' ');
    if (first == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(first + 1);
    // Cuts the second field at the next space or newline: "500 120 80" gives 120.
    rest = rest.substr(0, std::min(rest.find_first_of(" \n"), rest.size()));
    std::int64_t pages = 0;
    if (!parseDecimal(rest, pages)) return std::nullopt;
    return pages;
}

QString psCommandText(const QByteArray& command) {
    QString text(command.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < command.size(); ++i) {
        const auto byte = static_cast<unsigned char>(command[i]);
        char16_t shown = byte;
        if (byte == 0)
            shown = u'@';
        else if (byte < 0x20 || byte == 0x7F)
            shown = u'.';
        else if (byte > 0x7F)
            shown = u'?';
        text[i] = QChar(shown);
    }
    return text;
}

}  // namespace platform::kernel
