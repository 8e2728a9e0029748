/*
 * Measures the disk space of AI tools below the home folder and finds conversation files that have
 * not changed for a given number of days. aiData() sizes whole folders with measure(), while
 * archivedConversations() walks each root item by item and measures just the files that pass the
 * path, type and age tests. Both hold one Budget and lend it by reference to each folder in turn,
 * so what an early folder spends is gone for the later ones. Both end by sorting the entries and
 * setting limitReached from what is left.
 */
#include "services/storage_ai.h"
#include "platform/file_name.h"

#include "services/storage_listing.h"
#include "services/storage_reports.h"

#include "platform/cancellation.h"
#include "platform/clock.h"
#include "platform/directory_walk.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>

#include <algorithm>

namespace Storage {

namespace {

constexpr std::int64_t kReportFiles = 160000;
constexpr double kReportSeconds = 12.0;
// The root's children are level 1; conversations never lie deeper than 6.
constexpr qsizetype kDeepestLevel = 6;

// Asked before each AI folder and once more at the end of both reports. limitReached therefore
// means that the allowance is used up, even when the last folder was still finished with exactly 0
// items left.
bool spent(const Budget& budget) {
    return budget.files <= 0 || platform::uptime() >= budget.deadline || platform::isCurrentJobCancelled();
}

bool isUuid(const QString& text) {
    // The anchored pattern has to match the whole text, so a UUID followed by "-copy" doesn't
    // count. Being static, the expression is compiled once and not for each file of a walk.
    static const QRegularExpression uuid(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")));
    return uuid.match(platform::displayFileName(text)).hasMatch();
}

// isConversationFile() with the home folder read once by the caller: the
// walk asks for every item it meets.
bool isConversationFileUnder(const QString& path, const QString& root) {
    const QString name = lastPathComponent(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // The test dot <= 0 turns away names without a dot (-1) and a bare ".jsonl" (0), which would
    // leave an empty stem. For "a.b.jsonl" the stem is "a.b".
    if (dot <= 0 || name.mid(dot + 1).toLower() != QStringLiteral("jsonl")) return false;
    const QString stem = name.left(dot);
    // The slash that ends each prefix keeps out siblings such as ".codex/sessions-old". A path
    // below ".codex" is settled in this block and never reaches the UUID rule.
    if (path.startsWith(root + QStringLiteral("/.codex/"))) {
        const bool inSessions = path.startsWith(root + QStringLiteral("/.codex/sessions/")) ||
                                path.startsWith(root + QStringLiteral("/.codex/archived_sessions/"));
        return inSessions && stem.startsWith(QStringLiteral("rollout-"));
    }
    if (path.startsWith(root + QStringLiteral("/.claude/projects/")))
        return !path.contains(QStringLiteral("/subagents/")) && isUuid(stem);
    return false;
}

bool isRealFolder(const QString& path) {
    struct stat st {};
    // lstat() doesn't follow a link in the last component, so a root that is itself a link to a
    // folder fails S_ISDIR here.
    if (::lstat(platform::fileNameBytes(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return !passesThroughLink(path);
}

// Walks one conversation root, adding the old conversation files it finds.
void collectConversations(const LabelledFolder& root, const QString& homePath, double cutoff, Budget& budget,
                          DiskReport& report) {
    // cleanPath() leaves no trailing slash, which the level count below relies on.
    const QString rootPath = QDir::cleanPath(homePath + u'/' + root.folder);
    // A root reached through a link is not walked.
    if (!isRealFolder(rootPath)) return;
    platform::DirectoryWalk walk(platform::fileNameBytes(rootPath).toStdString(),
                                 [&report](const std::string&, int) { report.skipped += 1; });
    const std::size_t rootLength = platform::fileNameBytes(rootPath).size();
    platform::WalkItem item;
    while (budget.files > 0) {
        // Returning ends this root only. The caller still goes on to the next roots, where the
        // same checks stop the walk before its first item.
        if (platform::uptime() >= budget.deadline || platform::isCurrentJobCancelled()) return;
        if (!walk.next(item)) return;
        // Hidden items are passed over unseen. This system has no package
        // folders whose insides would be skipped as well.
        if (item.name.front() == '.') {
            walk.skipDescendants();
            continue;
        }
        // Hidden items cost nothing, while visible ones are paid for even if they lie too deep or
        // aren't conversations. measure() below draws on the same budget.
        budget.files -= 1;
        // The level is the number of slashes after the root, counted in bytes because item.path
        // holds bytes. With the root "/h/.claude/projects", the item
        // "/h/.claude/projects/a/b.jsonl" leaves "/a/b.jsonl" and so has level 2.
        const qsizetype level =
            std::count(item.path.begin() + static_cast<std::ptrdiff_t>(rootLength), item.path.end(), '/');
        if (level > kDeepestLevel) {
            walk.skipDescendants();
            continue;
        }
        const QString path = platform::fileNameText(QByteArray(item.path.data(), static_cast<qsizetype>(item.path.size())));
        if (!isConversationFileUnder(path, homePath)) continue;
        // The path test looks at the name alone, so a folder or link named like a conversation
        // gets this far and is dropped here.
        if (item.statError != 0 || !S_ISREG(item.st.st_mode)) continue;
        if (modificationTime(item.st) >= cutoff) continue;
        if (std::optional<DiskEntry> entry = measure(path, root.label, budget)) report.entries.append(*entry);
    }
}

}  // namespace

const QList<LabelledFolder>& aiFolders() {
    static const QList<LabelledFolder> folders{
        {QStringLiteral(".codex/sessions"), QStringLiteral("Codex sessions")},
        {QStringLiteral(".codex/archived_sessions"), QStringLiteral("Codex archives")},
        {QStringLiteral(".claude/projects"), QStringLiteral("Claude Code projects")},
        {QStringLiteral(".cursor/projects"), QStringLiteral("Cursor projects")},
        {QStringLiteral(".gemini/tmp"), QStringLiteral("Gemini CLI data")},
        {QStringLiteral(".ollama/models"), QStringLiteral("Ollama models")},
        {QStringLiteral(".cache/lm-studio/models"), QStringLiteral("LM Studio models")},
    };
    return folders;
}

// Each root needs a matching prefix in isConversationFileUnder(). A folder added only to this list
// would be walked and spend budget, but yield no entries.
const QList<LabelledFolder>& conversations() {
    static const QList<LabelledFolder> roots{
        {QStringLiteral(".codex/sessions"), QStringLiteral("Codex sessions")},
        {QStringLiteral(".codex/archived_sessions"), QStringLiteral("Codex archives")},
        {QStringLiteral(".claude/projects"), QStringLiteral("Claude Code sessions")},
    };
    return roots;
}

bool isConversationFile(const QString& path) { return isConversationFileUnder(path, home()); }

DiskReport aiData() { return aiData(Budget::make(kReportFiles, kReportSeconds)); }

DiskReport aiData(Budget budget) {
    DiskReport report;
    const QString root = home();
    for (const LabelledFolder& folder : aiFolders()) {
        if (spent(budget)) break;
        if (std::optional<DiskEntry> entry = measure(root + u'/' + folder.folder, folder.label, budget))
            report.entries.append(*entry);
    }
    report.entries = sort(std::move(report.entries));
    report.limitReached = spent(budget);
    return report;
}

DiskReport archivedConversations(int days) {
    return archivedConversations(days, Budget::make(kReportFiles, kReportSeconds));
}

DiskReport archivedConversations(int days, Budget budget) {
    DiskReport report;
    // File times are wall-clock times, so the cutoff is too, unlike the monotonic deadline. 30
    // days put it 2592000 seconds back. The product is taken as a double because an int would
    // overflow from 24856 days on.
    const double cutoff = wallClockNow() - static_cast<double>(days) * 86400.0;
    const QString homePath = home();
    for (const LabelledFolder& root : conversations()) collectConversations(root, homePath, cutoff, budget, report);
    report.entries = sort(std::move(report.entries));
    report.limitReached = spent(budget);
    return report;
}

}  // namespace Storage
