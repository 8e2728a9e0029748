#pragma once

// The plain records that travel through a Clean scan: probes find rules,
// the measurement pool turns them into candidates, the scan hands the Clean
// page a report, and removal takes candidates back.

#include "platform/file_identity.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

// The group a found item is listed under; the raw value is the group's
// name on screen, and the order of the cases is the order of the page.
enum class CleanGroup { app, developer, ai, installers, leftovers, system, trash, managed };

inline constexpr std::array<CleanGroup, 8> allCleanGroups{
    CleanGroup::app,       CleanGroup::developer, CleanGroup::ai,    CleanGroup::installers,
    CleanGroup::leftovers, CleanGroup::system,    CleanGroup::trash, CleanGroup::managed,
};

// How freely an item may be removed. Safe items are measured first and are
// the only ones the page preselects; managed ones are measured and shown but
// never removable.
enum class CleanSafety { safe, review, managed };

// The removal mode, stored as its raw value in the setting "cleanRemoval".
enum class CleanRemoval { permanent, trash };

inline constexpr std::array<CleanRemoval, 2> allCleanRemovals{CleanRemoval::permanent, CleanRemoval::trash};

// "App caches", "Developer caches", "AI app caches", "Installer files",
// "Removed app data", "Logs & diagnostics", "Trash", "Size only".
QString rawValue(CleanGroup group);
// "Safe", "Review", "Manage separately".
QString rawValue(CleanSafety safety);
// "permanent", "trash".
QString rawValue(CleanRemoval removal);

// The case whose raw value equals `raw` exactly (case and blanks count), else none.
template <typename Enum>
std::optional<Enum> fromRaw(const QString& raw);
template <>
std::optional<CleanGroup> fromRaw<CleanGroup>(const QString& raw);
template <>
std::optional<CleanSafety> fromRaw<CleanSafety>(const QString& raw);
template <>
std::optional<CleanRemoval> fromRaw<CleanRemoval>(const QString& raw);

inline size_t qHash(CleanGroup group, size_t seed = 0) { return qHash(static_cast<int>(group), seed); }
inline size_t qHash(CleanRemoval removal, size_t seed = 0) { return qHash(static_cast<int>(removal), seed); }

// One running application.
struct CleanActiveApp {
    QString id;    // its bundle identifier
    QString name;  // its localized name, or the bundle identifier when it has none

    friend bool operator==(const CleanActiveApp&, const CleanActiveApp&) = default;

    // The running applications that have a bundle identifier, in the order
    // the platform lists them; an application running twice is listed twice.
    // Then, once each, the running programs named like one of the Linux
    // executables the catalogues know (id and name the executable's name, or
    // the snap's name for a program run from one of the catalogues' snaps),
    // and the running AppImage files (id the file's path, name its file
    // name). Reads the process table on the calling thread.
    static QList<CleanActiveApp> current();
};

inline size_t qHash(const CleanActiveApp& app, size_t seed = 0) { return qHashMulti(seed, app.id, app.name); }

// One old system log file, taken from one lstat when the scan found it.
struct SystemLogFile {
    QString url;             // the file's path as the folder walk produced it
    std::int64_t bytes = 0;  // allocated: 512-byte blocks times 512
    // Device, inode, modification time in whole seconds and size in bytes,
    // in decimal, joined by ":".
    QString fingerprint;

    friend bool operator==(const SystemLogFile&, const SystemLogFile&) = default;
};

// One removable or measurable location found by discovery.
struct CleanRule {
    // The extra check and measuring method for a kind of item: the
    // measurement pool picks its method by it, the last checks before
    // removal theirs, and discovery's merge looks for orphans.
    struct Project {
        QString folder;  // the project folder: the parent of the build or dependency folder
        friend bool operator==(const Project&, const Project&) = default;
    };
    struct Simulator {
        QString device;  // the simulator device's folder
        friend bool operator==(const Simulator&, const Simulator&) = default;
    };
    struct Orphan {
        QString bundleID;  // the application that left the data
        friend bool operator==(const Orphan&, const Orphan&) = default;
    };
    struct SystemLogs {
        QList<SystemLogFile> files;  // the old system logs, taken as one item
        friend bool operator==(const SystemLogs&, const SystemLogs&) = default;
    };
    struct File {
        friend bool operator==(const File&, const File&) = default;
    };
    struct UvCache {
        friend bool operator==(const UvCache&, const UvCache&) = default;
    };
    using Validation = std::variant<Project, Simulator, Orphan, SystemLogs, File, UvCache>;

    QString url;  // the item's standardized absolute path
    QString title;
    CleanGroup group = CleanGroup::app;
    CleanSafety safety = CleanSafety::review;
    std::optional<QString> bundleID;  // the application the data belongs to, to find a running owner
    std::optional<QString> type;      // the finer kind that "type:" exclusions match
    Validation validation = File{};   // the only field that may change after the rule is made

    friend bool operator==(const CleanRule&, const CleanRule&) = default;
};

// A measured rule; its identity in lists is the rule's url.
struct CleanCandidate {
    CleanRule rule;
    std::int64_t bytes = 0;
    bool partial = false;                  // bytes is a lower bound or missing
    std::optional<FileIdentity> identity;  // when it was measured; none when it was not
    std::optional<CleanActiveApp> owner;   // a running application that holds the item

    const QString& id() const { return rule.url; }

    // "0 KB" for nothing found, "Unknown" for nothing read, else the
    // file-style byte count with "+" when it is a lower bound.
    QString sizeLabel() const;

    // Whether the user may choose this candidate for removal in `mode`: not
    // managed, held by no running application, identified at scan time, and
    // an item already in the Trash only for permanent removal.
    bool selectable(CleanRemoval mode) const;
};

// The bytes of `candidates` with a candidate that lies inside another one
// of the same list (its path below the other's, at a path component
// boundary) or repeats its path counted once: removing the outer folder
// frees the inner one too. Items that share no folder add up as usual.
std::int64_t bytesCountedOnce(const QList<CleanCandidate>& candidates);
// The same for candidates held elsewhere, without copying them.
std::int64_t bytesCountedOnce(const QList<const CleanCandidate*>& candidates);

// A place the scan failed to read or did not finish.
struct CleanScanIssue {
    QString path;                   // display form, or a discovery location's label
    QString phase;                  // "List directory", "Discover" or "Measure"
    QString reason;                 // a sentence for the user
    std::optional<QString> domain;  // the error domain of a platform error
    std::optional<int> code;        // the error code of a platform error

    friend bool operator==(const CleanScanIssue&, const CleanScanIssue&) = default;

    // The domain of the POSIX error numbers that reading files meets.
    static QString posixErrorDomain();

    // The issue for `path` whose reading failed with the POSIX error `error`
    // in `phase`: the path in display form and the error's description,
    // domain and code.
    static CleanScanIssue access(const QString& path, const QString& phase, int error);

    // Whether the system refused the reading for want of Full Disk Access:
    // a POSIX error EPERM (1) or EACCES (13). An issue without a code never does.
    bool needsFullDiskAccess() const;

    // A JSON object with "path", "phase", "reason" and, when present,
    // "domain" and "code" (never written as null).
    QJsonObject toJson() const;
    // None unless "path", "phase" and "reason" are strings; "domain" and
    // "code" are read when they are a string and a whole number.
    static std::optional<CleanScanIssue> fromJson(const QJsonObject& object);
};

// The result of one scan.
struct CleanReport {
    QList<CleanCandidate> candidates;  // largest first; the page drops removed items
    QList<CleanScanIssue> issues;      // at most one per path
    bool limitReached = false;         // a discovery or measurement limit cut the scan short

    // Writes the scan audit of this report to `path`, replacing it in one
    // step, with the candidates whose rule url is in `selected` marked as
    // selected. None when written; otherwise the reason it failed, and
    // nothing is left in place of the old file.
    std::optional<QString> writeAudit(const QString& path, const QSet<QString>& selected) const;
};
