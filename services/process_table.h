#pragma once

#include "platform/process_statuses.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// One row of the process table: a process, or all processes of one
// application bundle merged under the smallest pid.
struct ProcessRow {
    std::int64_t pid = 0;
    QString name;
    double cpu = 0;           // percent of one processor
    std::int64_t memory = 0;  // bytes

    std::int64_t id() const { return pid; }
};

// A parent process and how many zombie children it has.
struct ZombieParent {
    std::int64_t parent = 0;
    QString name;
    std::int64_t count = 0;
};

// Reading the process table: the kernel's own where the platform reads it,
// else the one /bin/ps prints.
namespace ProcessTable {

// The arguments /bin/ps is run with: every process, one line each of pid,
// parent pid, state, processor percentage, resident kilobytes and command,
// without headers.
QStringList psArguments();

struct Listing {
    QList<ProcessRow> rows;       // the table, apps merged, small processes left out
    QList<ZombieParent> zombies;  // at most three parents, most zombies first
    std::int64_t zombieCount = 0;  // every zombie, under whichever parent
};

using FootprintReader = std::function<std::optional<std::int64_t>(std::int64_t pid)>;

// The rows and zombie parents of a ps text. A process's memory is its
// footprint where `footprint` gives one, else its resident size.
Listing parse(const QString& text, const FootprintReader& footprint);

// The same rows and zombie parents from the platform's own reading.
Listing fromStatuses(const std::vector<platform::ProcessStatus>& statuses, const FootprintReader& footprint);

// Runs /bin/ps and parses what it printed, whatever its exit status. A ps
// that hangs must not hold the caller: past 10 seconds it is ended and the
// listing is empty.
Listing fromPs(const FootprintReader& footprint);

}  // namespace ProcessTable
