#include "services/process_table.h"

#include "services/storage.h"
#include "services/system_command.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <limits>
#include <vector>

namespace ProcessTable {

namespace {

// A row of 10 MiB and up, or one that keeps a processor at least 1 % busy,
// is worth showing.
constexpr std::int64_t kSmallestShownMemory = 10 * 1024 * 1024;
constexpr double kSmallestShownCpu = 1.0;
constexpr qsizetype kZombieParentsShown = 3;

// Five runs of non-blank characters, then everything after the blank that
// ends the fifth, as it is: a command whose path holds blanks stays whole.
// Fewer than six fields when the line ends sooner.
QStringList splitSixFields(const QString& line) {
    QStringList fields;
    qsizetype i = 0;
    const qsizetype size = line.size();
    while (fields.size() < 5) {
        while (i < size && line[i].isSpace()) ++i;
        if (i >= size) return fields;
        const qsizetype start = i;
        while (i < size && !line[i].isSpace()) ++i;
        fields.append(line.mid(start, i - start));
    }
    if (i + 1 < size) fields.append(line.mid(i + 1));
    return fields;
}

constexpr std::int64_t kLargestKilobytes = std::numeric_limits<std::int64_t>::max() / 1024;

// Memory of merged rows: at most the largest count, never wrapped round.
std::int64_t addCapped(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::int64_t>::max() : sum;
}

std::optional<std::int64_t> decimal(const QString& text) {
    bool ok = false;
    const std::int64_t value = text.toLongLong(&ok, 10);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

// One process, whichever source named it. A process whose processor or
// memory column cannot be read still names its pid for the zombies.
struct Entry {
    std::int64_t pid = 0;
    std::int64_t parent = 0;
    bool zombie = false;
    std::optional<double> cpu;
    std::optional<std::int64_t> kilobytes;
    QString command;
};

Listing merge(const std::vector<Entry>& entries, const FootprintReader& footprint) {
    static const QString appMarker = QStringLiteral(".app/Contents/");

    QHash<std::int64_t, QString> names;
    QMap<std::int64_t, std::int64_t> zombieChildren;
    std::int64_t zombies = 0;
    QList<ProcessRow> plainRows;
    QList<QString> appOrder;
    QHash<QString, ProcessRow> appRows;

    for (const Entry& entry : entries) {
        const QString& command = entry.command;
        names.insert(entry.pid, Storage::lastPathComponent(command));
        if (entry.zombie) {
            zombieChildren[entry.parent] += 1;
            ++zombies;
            continue;
        }
        // A resident size too large to count in bytes is no reading.
        if (!entry.cpu || !entry.kilobytes || *entry.kilobytes < 1 || *entry.kilobytes > kLargestKilobytes) continue;
        const double cpu = *entry.cpu;
        const std::int64_t resident = *entry.kilobytes * 1024;
        const std::int64_t memory = footprint ? footprint(entry.pid).value_or(resident) : resident;

        const qsizetype marker = command.indexOf(appMarker);
        if (marker < 0) {
            plainRows.append({entry.pid, Storage::lastPathComponent(command), cpu, memory});
            continue;
        }
        // Helpers inside the bundle, nested apps included, count towards the
        // outermost app.
        const QString appPath = command.left(marker) + QStringLiteral(".app");
        QString name = Storage::lastPathComponent(appPath);
        name.chop(4);
        const auto existing = appRows.find(appPath);
        if (existing == appRows.end()) {
            appOrder.append(appPath);
            appRows.insert(appPath, {entry.pid, name, cpu, memory});
        } else {
            *existing = {std::min(existing->pid, entry.pid), name, existing->cpu + cpu,
                         addCapped(existing->memory, memory)};
        }
    }

    Listing listing;
    listing.zombieCount = zombies;
    const auto keep = [&listing](const ProcessRow& row) {
        if (row.memory >= kSmallestShownMemory || row.cpu >= kSmallestShownCpu) listing.rows.append(row);
    };
    for (const ProcessRow& row : plainRows) keep(row);
    for (const QString& appPath : appOrder) keep(appRows.value(appPath));

    std::vector<std::pair<std::int64_t, std::int64_t>> parents(zombieChildren.keyValueBegin(),
                                                               zombieChildren.keyValueEnd());
    std::stable_sort(parents.begin(), parents.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [parent, count] : parents) {
        if (listing.zombies.size() == kZombieParentsShown) break;
        const QString name = names.value(parent, QStringLiteral("PID ") + QString::number(parent));
        listing.zombies.append({parent, name, count});
    }
    return listing;
}

}  // namespace

QStringList psArguments() {
    // procps's ps takes the BSD ps options as they are: "-A" is every
    // process, and pid, ppid, state, %cpu, rss and comm name the same
    // columns; "=" leaves out the header.
    return {QStringLiteral("-A"), QStringLiteral("-o"), QStringLiteral("pid=,ppid=,state=,%cpu=,rss=,comm=")};
}

Listing parse(const QString& text, const FootprintReader& footprint) {
    std::vector<Entry> entries;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = splitSixFields(line);
        if (fields.size() != 6) continue;
        const auto pid = decimal(fields[0]);
        const auto parent = decimal(fields[1]);
        if (!pid || !parent) continue;
        Entry entry{*pid, *parent, fields[2].startsWith(u'Z'), std::nullopt, decimal(fields[4]), fields[5]};
        bool cpuOk = false;
        const double cpu = fields[3].toDouble(&cpuOk);
        if (cpuOk) entry.cpu = cpu;
        entries.push_back(std::move(entry));
    }
    return merge(entries, footprint);
}

Listing fromStatuses(const std::vector<platform::ProcessStatus>& statuses, const FootprintReader& footprint) {
    std::vector<Entry> entries;
    entries.reserve(statuses.size());
    for (const platform::ProcessStatus& status : statuses)
        entries.push_back(
            {status.pid, status.parent, status.state == 'Z', status.cpu, status.residentKilobytes, status.command});
    return merge(entries, footprint);
}

Listing fromPs(const FootprintReader& footprint) {
    constexpr double kAnswerTime = 10.0;
    const SystemCommand::Output output = SystemCommand::run(QStringLiteral("/bin/ps"), psArguments(), kAnswerTime);
    if (output.timedOut) return {};
    return parse(output.text, footprint);
}

}  // namespace ProcessTable
