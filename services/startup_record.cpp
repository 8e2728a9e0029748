/*
 * Builds the list of launchd jobs found in three fixed folders, one record per usable property
 * list. discover() goes through the folders in order and hands each entry to read(), which checks
 * name, kind and size before it parses the file and then asks programOf() what the job runs. An
 * entry that fails a check yields nothing and the loop goes on, so one bad file doesn't cost the
 * others their place.
 */
#include "services/startup_record.h"

#include "platform/folder_listing.h"
#include "platform/property_list.h"
#include "platform/system_root.h"
#include "services/finder_order.h"
#include "services/storage.h"

#include <algorithm>

namespace {

constexpr qsizetype kMaxFileBytes = 1000000;

struct Place {
    QString folder;
    QString scope;
};

// The job's program: "Program", else the first of "ProgramArguments", else
// "BundleProgram"; a key of another type counts as absent.
QString programOf(const platform::PlistValue& job) {
    if (auto program = job.stringValue(u"Program")) return *program;
    if (const platform::PlistValue* arguments = job.value(u"ProgramArguments")) {
        const platform::PlistArray* items = arguments->array();
        // all_of() is true for an empty array, so emptiness is tested separately before front() is
        // used. A single item that isn't a string rules out the whole array: "/bin/sh" followed by
        // the number 5 falls through to "BundleProgram".
        const bool allStrings = items && std::all_of(items->begin(), items->end(),
                                                     [](const platform::PlistValue& item) { return item.string(); });
        if (allStrings && !items->empty()) return *items->front().string();
    }
    if (auto program = job.stringValue(u"BundleProgram")) return *program;
    return QStringLiteral("–");
}

std::optional<StartupRecord> read(const platform::FolderChild& entry, const QString& scope) {
    if (entry.extension() != u"plist") return std::nullopt;
    // Only an entry with a file size: a folder has none. A link counts with
    // its own size, and the reader below follows it under the same cap.
    if (entry.statError != 0 || !(S_ISREG(entry.st.st_mode) || S_ISLNK(entry.st.st_mode))) return std::nullopt;
    if (entry.st.st_size >= kMaxFileBytes) return std::nullopt;

    platform::PlistLimits limits;
    // The largest size that passes the check above is 999999 bytes, and the parser gets that same
    // number as its limit.
    limits.maxBytes = kMaxFileBytes - 1;
    const auto job = platform::readPropertyListFile(entry.path, limits);
    if (!job || !job->dictionary()) return std::nullopt;
    auto label = job->stringValue(u"Label");
    if (!label) return std::nullopt;
    return StartupRecord{entry.path, std::move(*label), scope, programOf(*job)};
}

}  // namespace

QList<StartupRecord> StartupRecord::discover() {
    const Place places[] = {
        {Storage::home() + QStringLiteral("/Library/LaunchAgents"), QStringLiteral("User agent")},
        {platform::systemPath(QStringLiteral("/Library/LaunchAgents")), QStringLiteral("Shared agent")},
        {platform::systemPath(QStringLiteral("/Library/LaunchDaemons")), QStringLiteral("System daemon")},
    };
    QList<StartupRecord> records;
    for (const Place& place : places) {
        for (const platform::FolderChild& entry : platform::listFolder(place.folder)) {
            if (auto record = read(entry, place.scope)) records.append(std::move(*record));
        }
    }
    // Records with equal labels are all kept, in the order they were appended: a user agent comes
    // before a shared agent, and that before a daemon.
    std::stable_sort(records.begin(), records.end(), [](const StartupRecord& lhs, const StartupRecord& rhs) {
        return FinderOrder::less(lhs.label, rhs.label);
    });
    return records;
}
