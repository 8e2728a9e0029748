#include "services/storage_reports.h"
#include "platform/file_name.h"

#include "services/storage_listing.h"
#include "services/system_command.h"

#include "platform/file_store.h"
#include "platform/small_file.h"
#include "platform/standard_folders.h"
#include "platform/system_root.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace Storage {

namespace {

constexpr double kOldDownloadAge = 7776000;  // 90 days
constexpr double kOldDownloadTimeout = 5;
// The first rows of the location table (Home, User Library, Applications,
// System Library) are places; the others are insights.
constexpr qsizetype kLocationRows = 4;

bool exists(const QString& path) {
    struct stat st {};
    return ::lstat(platform::fileNameBytes(path).constData(), &st) == 0;
}

// Runs body(0) ... body(count - 1) on as many threads as the machine has
// cores, and returns when every call has ended.
void concurrentPerform(qsizetype count, const std::function<void(qsizetype)>& body) {
    const qsizetype cores = std::max<qsizetype>(1, static_cast<qsizetype>(std::thread::hardware_concurrency()));
    const qsizetype workers = std::min(count, cores);
    std::atomic<qsizetype> next{0};
    std::vector<std::jthread> threads;
    threads.reserve(static_cast<std::size_t>(workers));
    for (qsizetype worker = 0; worker < workers; ++worker) {
        threads.emplace_back([&] {
            for (qsizetype position = next++; position < count; position = next++) body(position);
        });
    }
}

// Fresh records by path, the later of two with one path winning. A record
// dated after now (a clock set back since it was written) is not fresh: it
// would otherwise stay fresh for as long as the clock was wrong.
QHash<QString, Cached> freshRecords(double now) {
    QHash<QString, Cached> table;
    // Bounded, and never a FIFO or device in the cache's place: either would
    // hold or exhaust the app. Such a cache reads as absent.
    const std::optional<QByteArray> bytes = platform::readSmallFile(overviewCache());
    if (!bytes) return table;
    const std::optional<QList<Cached>> records = decodeOverviewCache(*bytes);
    if (!records) return table;
    for (const Cached& record : *records) {
        const double age = now - record.at;
        if (age >= 0 && age < kCacheLifetime) table.insert(record.path, record);
    }
    return table;
}

void writeCache(const QList<Cached>& records) {
    const QString path = overviewCache();
    if (!platform::makeFolders(QFileInfo(path).path())) return;
    // A link, a pipe or a device in the cache's place is replaced, never
    // written through: as root a link could name any file, a device
    // included.
    platform::replaceFile(path, encodeOverviewCache(records));
}

struct Slot {
    DiskEntry entry;
    std::optional<double> cachedAt;
};

}  // namespace

QList<OverviewLocation> overviewLocations() {
    const QString root = home();
    const auto inHome = [&root](const char* relative) { return root + u'/' + QLatin1String(relative); };
    // The same tools keep the same caches in the platform's cache folder.
    const QString cache = platform::standardFolder(platform::StandardFolder::cache);
    const auto inCache = [&cache](const char* relative) { return cache + u'/' + QLatin1String(relative); };
    QList<OverviewLocation> locations{
        {QStringLiteral("Home"), root},
        {QStringLiteral("User Library"), inHome("Library")},
        {QStringLiteral("Applications"), platform::systemPath(QStringLiteral("/Applications"))},
        {QStringLiteral("System Library"), platform::systemPath(QStringLiteral("/Library"))},
        {QStringLiteral("iOS Backups"), inHome("Library/Application Support/MobileSync/Backup")},
        {QStringLiteral("Logs"), inHome("Library/Logs")},
        {QStringLiteral("Homebrew"), platform::systemPath(QStringLiteral("/opt/homebrew"))},
        {QStringLiteral("Xcode DerivedData"), inHome("Library/Developer/Xcode/DerivedData")},
        {QStringLiteral("Xcode Simulators"), inHome("Library/Developer/CoreSimulator/Devices")},
        {QStringLiteral("Xcode Archives"), inHome("Library/Developer/Xcode/Archives")},
        {QStringLiteral("Docker"), inHome("Library/Containers/com.docker.docker/Data")},
        {QStringLiteral("OrbStack"), inHome(".orbstack")},
        {QStringLiteral("pip Cache"), inHome("Library/Caches/pip")},
        {QStringLiteral("pip Cache"), inCache("pip")},
        {QStringLiteral("uv Cache"), inHome(".cache/uv")},
        {QStringLiteral("Gradle"), inHome(".gradle")},
        {QStringLiteral("CocoaPods"), inHome("Library/Caches/CocoaPods")},
        {QStringLiteral("JetBrains Cache"), inHome("Library/Caches/JetBrains")},
        {QStringLiteral("JetBrains Cache"), inCache("JetBrains")},
        {QStringLiteral("Spotify Cache"), inHome("Library/Application Support/Spotify/PersistentCache")},
    };
    // A cache folder moved onto a macOS path is one location, not two.
    QSet<QString> seen;
    locations.removeIf([&seen](const OverviewLocation& location) {
        if (seen.contains(location.path)) return true;
        seen.insert(location.path);
        return false;
    });
    return locations;
}

std::optional<QString> duSizeField(const QString& text) {
    const qsizetype end = text.lastIndexOf(QChar(u'\0'));
    if (end < 0) return std::nullopt;
    const qsizetype start = text.lastIndexOf(QChar(u'\0'), end - 1) + 1;
    QStringView record = QStringView(text).mid(start, end - start);
    // du quotes the names in its complaints, so a complaint is one line.
    while (record.startsWith(u"du: ")) {
        const qsizetype lineEnd = record.indexOf(u'\n');
        if (lineEnd < 0) return std::nullopt;
        record = record.mid(lineEnd + 1);
    }
    record = record.trimmed();
    qsizetype wordEnd = 0;
    while (wordEnd < record.size() && !record[wordEnd].isSpace()) ++wordEnd;
    return record.left(wordEnd).toString();
}

DuSize parseDuOutput(const QString& text, int status) {
    const std::optional<QString> sizeField = duSizeField(text);
    if (!sizeField || sizeField->isEmpty()) return {};
    const QString& field = *sizeField;
    for (const QChar c : field) {
        if (c < u'0' || c > u'9') return {};
    }
    bool ok = false;
    const qlonglong kibibytes = field.toLongLong(&ok);
    if (!ok || kibibytes > std::numeric_limits<std::int64_t>::max() / 1024) return {};
    return DuSize{kibibytes * 1024, status != 0};
}

std::optional<DuSize> du(const QString& path, double timeout) {
    if (!FileIdentity::read(path)) return std::nullopt;
    // GNU du takes the same letters: summary, kibibytes, no link following,
    // one file system; -0 ends the record with NUL instead of a line feed.
    const SystemCommand::Output output =
        SystemCommand::run(QStringLiteral("/usr/bin/du"), {QStringLiteral("-skPx0"), path}, timeout);
    return parseDuOutput(output.text, output.status);
}

QStringList downloadsFolders() {
    QStringList folders{home() + QStringLiteral("/Downloads")};
    const QString platformFolder = platform::standardFolder(platform::StandardFolder::downloads);
    if (!folders.contains(platformFolder)) folders.append(platformFolder);
    return folders;
}

std::optional<DiskEntry> oldDownloads(const QString& downloads) {
    const double cutoff = wallClockNow() - kOldDownloadAge;
    QStringList old;
    for (const ListedChild& child : listChildren(downloads, false).children) {
        if (child.statError == 0 && modificationTime(child.st) < cutoff) old.append(child.path);
    }
    if (old.isEmpty()) return std::nullopt;
    DiskEntry entry;
    for (const QString& path : old) {
        const std::optional<DuSize> size = du(path, kOldDownloadTimeout);
        if (!size) continue;
        entry.bytes += size->bytes;
        entry.partial = entry.partial || size->incomplete;
    }
    entry.url = downloads;
    entry.name = QStringLiteral("Old Downloads (90d+)");
    // " items" also for a single item: the page shows the text as it is.
    entry.group = QStringLiteral("Insight · %1 items").arg(old.size());
    entry.isDirectory = true;
    entry.identity = FileIdentity::read(downloads);
    return entry;
}

DiskReport overview(bool refresh) {
    const double now = secondsSinceReferenceDate();
    const QHash<QString, Cached> table = refresh ? QHash<QString, Cached>() : freshRecords(now);

    // Each kept location with its row in the table: the row, not the place
    // in the kept list, makes a place or an insight, since on this system
    // the system folders of the first rows may be missing.
    struct Kept {
        OverviewLocation location;
        qsizetype row;
    };
    QList<Kept> kept;
    const QList<OverviewLocation> locations = overviewLocations();
    for (qsizetype row = 0; row < locations.size(); ++row) {
        if (exists(locations[row].path)) kept.append(Kept{locations[row], row});
    }

    std::vector<std::optional<Slot>> results(static_cast<std::size_t>(kept.size()));
    QMutex slotLock;
    concurrentPerform(kept.size(), [&](qsizetype position) {
        const OverviewLocation& location = kept[position].location;
        const qsizetype row = kept[position].row;
        Slot slot;
        if (const auto cached = table.constFind(location.path); cached != table.constEnd()) {
            slot.entry.bytes = cached->bytes;
            slot.entry.partial = cached->partial;
            slot.cachedAt = cached->at;
        } else {
            // The home folder and the user's Library are the big walks.
            const std::optional<DuSize> size = du(location.path, row < 2 ? 60.0 : 20.0);
            if (!size) return;
            slot.entry.bytes = size->bytes;
            slot.entry.partial = size->incomplete;
        }
        if (row >= kLocationRows && slot.entry.bytes <= 0) return;
        slot.entry.url = location.path;
        slot.entry.name = location.label;
        slot.entry.group = row < kLocationRows ? QStringLiteral("Location") : QStringLiteral("Insight");
        slot.entry.isDirectory = true;
        slot.entry.identity = FileIdentity::read(location.path);
        QMutexLocker locker(&slotLock);
        results[static_cast<std::size_t>(position)] = std::move(slot);
    });

    DiskReport report;
    QList<Cached> records;
    for (const std::optional<Slot>& slot : results) {
        if (!slot) continue;
        report.entries.append(slot->entry);
        records.append(Cached{slot->entry.url, slot->entry.bytes, slot->entry.partial, slot->cachedAt.value_or(now)});
    }
    for (const QString& downloads : downloadsFolders()) {
        if (std::optional<DiskEntry> old = oldDownloads(downloads)) report.entries.append(*old);
    }
    writeCache(records);
    for (const DiskEntry& entry : report.entries) report.limitReached = report.limitReached || entry.partial;
    return report;
}

}  // namespace Storage
