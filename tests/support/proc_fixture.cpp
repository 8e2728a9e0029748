/*
 * Makes the data of fake processes for a fixture process table. One function formats a complete
 * stat line and only returns it; the other writes a process folder to disk with a much shorter
 * stat line of its own.
 */
#include "tests/support/proc_fixture.h"

#include "tests/support/fixture_tree.h"

namespace testsupport {

// The command goes between the parentheses unescaped, so it may hold spaces or parentheses that
// shift the fields of a reader splitting on blanks.
QByteArray procStatLine(std::int64_t pid, const QByteArray& command, char state, std::int64_t parent,
                        std::uint64_t userTicks, std::uint64_t systemTicks, std::uint64_t startTicks,
                        std::int64_t residentPages) {
    const auto number = [](auto value) { return QByteArray::number(value); };
    // pid (comm) state ppid pgrp session tty tpgid flags minflt cminflt majflt
    // cmajflt utime stime cutime cstime priority nice threads itreal
    // starttime vsize rss, then 28 more.
    return number(static_cast<qlonglong>(pid)) + " (" + command + ") " + state + ' ' +
           number(static_cast<qlonglong>(parent)) + " 4242 4242 34816 4242 4194560 1139 0 0 0 " + number(userTicks) +
           ' ' + number(systemTicks) + " 7 9 20 0 1 0 " + number(startTicks) + " 9043968 " +
           number(static_cast<qlonglong>(residentPages)) +
           " 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 17 3 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
}

void writeFixtureProcess(const QString& proc, int pid, int parent, const QString& program,
                         const QByteArray& environ) {
    const QString folder = proc + u'/' + QString::number(pid);
    // This also creates the process folder, as the fixture helpers make missing parents.
    makeSymlink(program, folder + QStringLiteral("/exe"));
    // With no environment the file is left out, not written empty.
    if (!environ.isEmpty()) writeFile(folder + QStringLiteral("/environ"), environ);
    writeFile(folder + QStringLiteral("/stat"),
              QByteArray::number(pid) + " (x) S " + QByteArray::number(parent) + " 0\n");
}

}  // namespace testsupport
