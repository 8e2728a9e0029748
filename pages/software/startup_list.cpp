/*
 * Decides what the Startup list shows and how it words it, working only from the records passed in
 * and, for a missing program, the file system. The functions keep no state between calls.
 */
#include "pages/software/startup_list.h"

#include "platform/file_name.h"

#include <QHash>

#include <sys/stat.h>

namespace StartupList {

QList<StartupRecord> filtered(const QList<StartupRecord>& records, const QString& search) {
    if (search.isEmpty()) return records;
    QList<StartupRecord> shown;
    for (const StartupRecord& record : records) {
        if (record.label.contains(search, Qt::CaseInsensitive)) shown.append(record);
    }
    return shown;
}

bool programMissing(const QString& program) {
    // A bare name such as "tool" gives no fixed place to look, so it returns false without
    // touching the disk.
    if (!program.startsWith(u'/')) return false;
    struct stat st {};
    // stat follows links, so a link whose target is gone counts as missing.
    return ::stat(platform::fileNameBytes(program).constData(), &st) != 0;
}

// The comparison is exact and case-sensitive: "user agent" would not qualify.
bool removable(const StartupRecord& record) { return record.scope == QStringView(kUserAgent); }

QString detailLine(const StartupRecord& record) { return record.scope + QStringLiteral(" · ") + record.program; }

QStringList itemNames(const QList<StartupRecord>& records) {
    // Counting comes first, because the first of two equal labels must already know about the
    // second. For labels a, b, a the counts are a = 2 and b = 1, so both a names get the detail
    // line and b stays plain.
    QHash<QString, int> uses;
    for (const StartupRecord& record : records) ++uses[record.label];
    QStringList names;
    names.reserve(records.size());
    for (const StartupRecord& record : records) {
        QString name = platform::visibleFileName(record.label);
        if (uses.value(record.label) > 1)
            name += QStringLiteral(" · ") + platform::visibleFileName(detailLine(record));
        names.append(name);
    }
    return names;
}

QString emptyTitle(bool busy) {
    return busy ? QStringLiteral("Reading startup items…") : QStringLiteral("No matching startup items");
}

QString removalTitle(const StartupRecord& record) {
    return QStringLiteral("Move ") + record.label + QStringLiteral(" to Trash?");
}

QString removalMessage() {
    return QStringLiteral(
        "The launch agent is unloaded and its file moves to Trash. The app it belongs to may add it again.");
}

QString movedText(const StartupRecord& record) {
    return QStringLiteral("Moved ") + record.label + QStringLiteral(" to Trash.");
}

}  // namespace StartupList
