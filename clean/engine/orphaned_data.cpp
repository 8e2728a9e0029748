/*
 * Answers separate questions about data named after an application identifier: whether the name
 * has the right shape, whether it is protected, how old the data is, and whether the application
 * still runs or exists. Each test is called on its own and shares only constant tables and time
 * limits with the others. Cheap string and date checks come before folder walks and the mdfind
 * lookup. Tests that return an optional give none when they could not finish, which callers must
 * keep apart from a plain no.
 */
#include "clean/engine/orphaned_data.h"
#include "platform/file_name.h"

#include "clean/engine/clean_scanner.h"
#include "platform/app_bundle.h"
#include "platform/clock.h"
#include "platform/directory_walk.h"
#include "platform/folder_listing.h"
#include "platform/system_root.h"
#include "services/system_command.h"

#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>

#include <chrono>

namespace CleanScanner {

namespace {

constexpr double kSecondsPerDay = 86400;
constexpr double kActivityWalkSeconds = 1.5;
// Passed to SystemCommand::run as the time limit of the one mdfind call.
constexpr double kIndexLookupSeconds = 2;

// File dates are wall-clock times, so the cutoffs need this clock; platform::uptime() serves only
// to limit how long a walk lasts.
double nowSinceEpoch() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Joins both parts of the timestamp: 1700000000 s and 500000000 ns give 1700000000.5.
double modificationTime(const struct stat& st) {
    return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
}

// The item's own last change, not following a link; none when unreadable.
std::optional<double> modificationTime(const QString& path) {
    struct stat st {};
    if (::lstat(platform::fileNameBytes(path).constData(), &st) != 0) return std::nullopt;
    return modificationTime(st);
}

// Compares plain ASCII ranges because QChar's own letter test would also let in letters of other
// alphabets. Quotes, spaces and "*" fail.
bool isIdentifierCharacter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'.' ||
           u == u'-' || u == u'_';
}

// Whether the metadata index knows an application with this identifier
// anywhere but in the Trash; none when the lookup gave no answer. The
// identifier was checked to hold only letters, digits, ".", "-" and "_", so
// it cannot end the quoted value early.
std::optional<bool> indexedApplication(const QString& identifier) {
    const SystemCommand::Output output =
        SystemCommand::run(QStringLiteral("/usr/bin/mdfind"),
                           {QStringLiteral("kMDItemCFBundleIdentifier == '") + identifier + u'\''}, kIndexLookupSeconds);
    // A failed lookup must not read as "not found", so it gives none instead of false.
    if (output.status != 0) return std::nullopt;
    for (const QString& line : output.text.split(u'\n', Qt::SkipEmptyParts)) {
        // One copy outside the Trash is enough. A hit such as "/Users/ann/.Trash/Tool.app" is
        // passed over and the search goes on.
        if (line.endsWith(QStringLiteral(".app")) && !line.contains(QStringLiteral("/.Trash/"))) return true;
    }
    return false;
}

// Whether an application bundle in the Setapp folder carries the identifier.
bool inSetapp(const QString& identifier) {
    const QString wanted = identifier.toLower();
    const QString folder = platform::systemPath(QStringLiteral("/Applications/Setapp"));
    for (const platform::FolderChild& entry : platform::listFolder(folder)) {
        if (!entry.name.endsWith(QStringLiteral(".app"))) continue;
        const auto bundle = platform::AppBundle::open(folder + u'/' + entry.name);
        // A bundle that cannot be opened, or that has no identifier, is skipped without ending the
        // search, since a later one may still match.
        if (!bundle) continue;
        const auto bundleID = bundle->identifier();
        if (bundleID && bundleID->toLower() == wanted) return true;
    }
    return false;
}

}  // namespace

const QStringList& leftoverFolders() {
    static const QStringList folders{
        QStringLiteral("Library/Application Support"),
        QStringLiteral("Library/Containers"),
        QStringLiteral("Library/Saved Application State"),
        QStringLiteral("Library/Logs"),
    };
    return folders;
}

// Asks for at least three parts with a known first one: "com.acme.Tool" and "com.acme.Tool.helper"
// match, "com.acme" and "Tool" do not. The match respects case, so "Com.acme.Tool" fails too.
bool hasLeftoverIdentifierShape(const QString& name) {
    static const QRegularExpression shape(
        QStringLiteral("^(?:com|org|net|io|dev|app|ai|co|me)\\.[A-Za-z0-9_-]+\\.[A-Za-z0-9][A-Za-z0-9._-]*$"));
    return shape.match(platform::displayFileName(name)).hasMatch();
}

// The identifier is lowercased before the comparison, so entries of both lists must be written in
// lower case or they never match. A prefix ending in "." covers the names below it; one without
// also covers longer spellings, as "org.pqrs.karabiner" does "org.pqrs.karabiner-elements". Words
// match anywhere, so "ssh" also protects "com.acme.sshtool".
bool protectedIdentifier(const QString& identifier) {
    static const QStringList prefixes{
        QStringLiteral("com.apple."),        QStringLiteral("org.cups."),        QStringLiteral("com.1password."),
        QStringLiteral("com.agilebits."),    QStringLiteral("com.lastpass."),    QStringLiteral("com.dashlane."),
        QStringLiteral("com.bitwarden."),    QStringLiteral("com.jetbrains."),   QStringLiteral("com.microsoft."),
        QStringLiteral("com.visualstudio."), QStringLiteral("com.sublimetext."), QStringLiteral("com.sublimehq."),
        QStringLiteral("com.nssurge."),      QStringLiteral("com.v2ray."),       QStringLiteral("com.clash."),
        QStringLiteral("com.docker."),       QStringLiteral("com.getpostman."),  QStringLiteral("com.insomnia."),
        QStringLiteral("org.pqrs.karabiner"), QStringLiteral("com.openai.codex"), QStringLiteral("com.qx57."),
    };
    static const QStringList words{
        QStringLiteral("keychain"),    QStringLiteral("password"), QStringLiteral("wallet"),
        QStringLiteral("tirnclone"),   QStringLiteral("velmoret"), QStringLiteral("tirnapp"),
        QStringLiteral("bitwarden"),   QStringLiteral("lastpass"), QStringLiteral("keepass"),
        QStringLiteral("dashlane"),    QStringLiteral("enpass"),   QStringLiteral("1password"),
        QStringLiteral("ssh"),         QStringLiteral("gpg"),      QStringLiteral("gnupg"),
        QStringLiteral("clash"),       QStringLiteral("inputmethod"), QStringLiteral("keyboard"),
        QStringLiteral("keylayout"),
    };
    const QString lower = identifier.toLower();
    for (const QString& prefix : prefixes) {
        if (lower.startsWith(prefix)) return true;
    }
    for (const QString& word : words) {
        if (lower.contains(word)) return true;
    }
    return false;
}

// Looks at the item's own date only, not at what lies inside it. An unreadable item counts as not
// old. With 30 days the last change must be more than 2,592,000 seconds ago.
bool old(const QString& path, double days) {
    const std::optional<double> changed = modificationTime(path);
    return changed && *changed < nowSinceEpoch() - days * kSecondsPerDay;
}

bool isInstalled(const QString& identifier, const QStringList& known, const QList<CleanActiveApp>& active) {
    if (running(identifier, active)) return true;
    const QString wanted = identifier.toLower();
    for (const QString& entry : known) {
        const QString id = entry.toLower();
        // The added "." keeps the match on whole parts: "com.acme.Tool" and "com.acme.Tool.helper"
        // count as one application in either direction, while "com.acme.Toolbox" stays apart.
        if (id == wanted || id.startsWith(wanted + u'.') || wanted.startsWith(id + u'.')) return true;
    }
    return false;
}

// Gives true at the first date at or after the cutoff, false when the walk ends without one, and
// none when the item cannot be read or a limit stops the walk. The item's own date is tried first
// because it can settle the answer without a walk.
std::optional<bool> recentActivity(const QString& path, double days, int limit) {
    const double cutoff = nowSinceEpoch() - days * kSecondsPerDay;
    struct stat own {};
    const QByteArray native = platform::fileNameBytes(path);
    if (::lstat(native.constData(), &own) != 0) return std::nullopt;
    if (modificationTime(own) >= cutoff) return true;
    // A file has nothing below it to look at.
    if (!S_ISDIR(own.st_mode)) return false;

    // Cleared only when the top folder itself fails. Without this, a folder that could not be
    // opened would yield no items and look like one without recent changes.
    bool opened = true;
    platform::DirectoryWalk walk(native.toStdString(), [&](const std::string& failed, int) {
        if (failed == native.toStdString()) opened = false;
    });
    const double deadline = platform::uptime() + kActivityWalkSeconds;
    int count = 0;
    platform::WalkItem item;
    while (walk.next(item)) {
        count += 1;
        // Items are counted before they are examined, so links and unreadable items use up the
        // limit too. With a limit of 1000, the 1001st item ends the walk without an answer.
        if (count > limit || platform::uptime() > deadline) return std::nullopt;
        if (item.statError != 0) continue;
        // The walk never follows links; a link's own date says nothing about
        // the data.
        if (S_ISLNK(item.st.st_mode)) continue;
        if (modificationTime(item.st) >= cutoff) return true;
    }
    // Checked after the loop because the walk reports a failure through the callback while it
    // runs.
    if (!opened) return std::nullopt;
    return false;
}

bool installedElsewhere(const QString& identifier) {
    // No query is built from an identifier with other characters: the data
    // stays.
    for (const QChar c : identifier) {
        if (!isIdentifierCharacter(c)) return true;
    }
    // A lookup that gave no answer (no metadata index, a time-out) only takes
    // that source of evidence away; the other places still count.
    const std::optional<bool> indexed = indexedApplication(identifier);
    // Only a yes ends the search here. A no and a missing answer both go on to the Setapp folder,
    // whose bundles are read directly and need no index.
    if (indexed && *indexed) return true;
    return inSetapp(identifier);
}

}  // namespace CleanScanner
