/*
 * Turns the path by which macOS names a tool into the path to run on Linux, or into nothing when
 * Linux has no counterpart. The lookup goes through one constant table and has three results: a
 * mapped path, an empty optional, or the given path itself when the table does not list it. No
 * step looks at the disk, so a returned path does not prove that the tool is installed.
 */
#include "platform/process.h"

#include <QHash>

namespace platform {

namespace {

// macOS tools by the path the system names them. A Linux path means a
// compatible tool lives there; an empty one means Linux has none, even where
// an unrelated program shares the name (GNUstep's defaults and plutil).
const QHash<QString, QString>& toolTable() {
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid and later lookups cost only a hash search.
    static const QHash<QString, QString> table{
        {QStringLiteral("/usr/sbin/lsof"), QStringLiteral("/usr/bin/lsof")},
        {QStringLiteral("/bin/ps"), QStringLiteral("/bin/ps")},
        {QStringLiteral("/usr/bin/du"), QStringLiteral("/usr/bin/du")},
        {QStringLiteral("/usr/bin/git"), QStringLiteral("/usr/bin/git")},
        {QStringLiteral("/usr/bin/zipinfo"), QStringLiteral("/usr/bin/zipinfo")},
        {QStringLiteral("/usr/bin/sqlite3"), QStringLiteral("/usr/bin/sqlite3")},
        {QStringLiteral("/usr/bin/getconf"), QStringLiteral("/usr/bin/getconf")},
        {QStringLiteral("/usr/bin/killall"), QStringLiteral("/usr/bin/killall")},
        {QStringLiteral("/usr/bin/stat"), QStringLiteral("/usr/bin/stat")},
        {QStringLiteral("/bin/rm"), QStringLiteral("/bin/rm")},
        {QStringLiteral("/bin/sh"), QStringLiteral("/bin/sh")},
        {QStringLiteral("/usr/bin/mdfind"), QString()},
        {QStringLiteral("/usr/bin/tmutil"), QString()},
        {QStringLiteral("/bin/launchctl"), QString()},
        {QStringLiteral("/sbin/route"), QString()},
        {QStringLiteral("/usr/bin/osascript"), QString()},
        {QStringLiteral("/usr/bin/defaults"), QString()},
        {QStringLiteral("/usr/bin/qlmanage"), QString()},
        {QStringLiteral("/usr/bin/hdiutil"), QString()},
        {QStringLiteral("/usr/bin/plutil"), QString()},
        {QStringLiteral("/usr/sbin/purge"), QString()},
        {QStringLiteral("/usr/sbin/periodic"), QString()},
        {QStringLiteral("/usr/sbin/diskutil"), QString()},
        {QStringLiteral("/usr/bin/dscacheutil"), QString()},
        {QStringLiteral("/System/Library/Frameworks/CoreServices.framework/Frameworks/LaunchServices.framework/"
                        "Support/lsregister"),
         QString()},
    };
    return table;
}

}  // namespace

// The match is on the whole string: "/usr/sbin/lsof" gives "/usr/bin/lsof" and "/usr/bin/mdfind"
// gives nullopt, while a bare "lsof" is not a key and comes back as it is.
std::optional<QString> resolveToolPath(const QString& path) {
    const auto& table = toolTable();
    const auto found = table.constFind(path);
    if (found == table.constEnd()) return path;
    // This test must come after the one for a missing key, since an empty value is a deliberate
    // entry and not an unknown tool.
    if (found->isEmpty()) return std::nullopt;
    return *found;
}

}  // namespace platform
