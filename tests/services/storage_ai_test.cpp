/*
 * Checks the storage reports for data kept by AI tools: which files count as conversations, how
 * much the tool folders hold, and which conversations are older than a given age. The tests build
 * small trees in a temporary home with chosen sizes and ages, then compare the entries of the
 * report, its skipped count and its limit flag. Budgets are shared by the folders of one report,
 * so several tests check what happens to later folders once earlier ones have used it up.
 */
#include "services/storage_ai.h"

#include "platform/directory_walk.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/temp_home.h"
#include "tests/support/walk_faults.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <limits>

#include <gtest/gtest.h>

namespace {

using testsupport::allocatedSize;

using testsupport::kDay;
// Groups of 8, 4, 4, 4 and 12 hex digits, the form a Claude Code session name must have to count.
constexpr char kUuid[] = "0a1b2c3d-4e5f-6789-abcd-ef0123456789";

std::int64_t daysAgo(int days) { return QDateTime::currentSecsSinceEpoch() - days * kDay; }

// Keeps the order of the report, so comparing the result also checks the sorting.
QStringList names(const DiskReport& report) {
    QStringList result;
    for (const DiskEntry& entry : report.entries) result.append(entry.name);
    return result;
}

TEST(ConversationFile, OnlyKnownToolsSessionFilesCount) {
    testsupport::TempHome home;
    struct Case {
        const char* relative;
        bool conversation;
    };
    // A Codex file needs the right folder, the "rollout-" prefix and the .jsonl extension in
    // either case; "sessionsx" shows that a folder name must match whole. A Claude file needs a
    // UUID name below projects and outside subagents. The one ending in "ef012345678" has 11
    // digits in its last group instead of 12 and is refused.
    const Case cases[] = {
        {".codex/sessions/2025/01/01/rollout-2025-01-01T10-00-00-abc.jsonl", true},
        {".codex/sessions/rollout-a.JSONL", true},
        {".codex/archived_sessions/rollout-a.jsonl", true},
        {".codex/rollout-a.jsonl", false},
        {".codex/sessions/rollout-a.json", false},
        {".codex/sessions/history.jsonl", false},
        {".codex/sessionsx/rollout-a.jsonl", false},
        {".claude/projects/-Users-u-app/0a1b2c3d-4e5f-6789-abcd-ef0123456789.jsonl", true},
        {".claude/projects/-Users-u-app/0A1B2C3D-4E5F-6789-ABCD-EF0123456789.jsonl", true},
        {".claude/projects/app/subagents/0a1b2c3d-4e5f-6789-abcd-ef0123456789.jsonl", false},
        {".claude/projects/app/notes.jsonl", false},
        {".claude/projects/app/0a1b2c3d-4e5f-6789-abcd-ef012345678.jsonl", false},
        {".claude/0a1b2c3d-4e5f-6789-abcd-ef0123456789.jsonl", false},
        {"Documents/rollout-a.jsonl", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Storage::isConversationFile(home.file(QString::fromUtf8(c.relative))), c.conversation) << c.relative;
    // Only the home folder's own tool folders count.
    EXPECT_FALSE(Storage::isConversationFile(QStringLiteral("/elsewhere/.codex/sessions/rollout-a.jsonl")));
}

// Gives each test its own home and a way to make files of a given size and age.
class AiStorageTest : public ::testing::Test {
protected:
    // Injected walk faults outlive the test that set them, so they are cleared after each one.
    void TearDown() override { platform::testing::clearWalkFaults(); }
    QString path(const QString& relative) const { return home.file(relative); }
    // The time is set after the content is written, since writing would make the file new again.
    void file(const QString& relative, std::int64_t length, int ageDays) {
        testsupport::writeAllocatedFile(path(relative), length);
        testsupport::setTimes(path(relative), daysAgo(ageDays));
    }
    testsupport::TempHome home;
};

TEST_F(AiStorageTest, SizesTheToolFoldersThatExistByLabel) {
    // 2 MiB against 1 MiB for the Codex file, and the models are expected first in the report.
    file(QStringLiteral(".ollama/models/blobs/sha256-1"), 2 << 20, 0);
    file(QStringLiteral(".codex/sessions/2025/rollout-a.jsonl"), 1 << 20, 0);
    // A tool folder reached through a link gives no entry.
    file(QStringLiteral("elsewhere/claude/x.jsonl"), 1 << 20, 0);
    testsupport::makeSymlink(path(QStringLiteral("elsewhere/claude")), path(QStringLiteral(".claude/projects")));

    const DiskReport report = Storage::aiData();

    EXPECT_EQ(names(report), (QStringList{QStringLiteral("models"), QStringLiteral("sessions")}));
    ASSERT_EQ(report.entries.size(), 2);
    EXPECT_EQ(report.entries[0].group, QStringLiteral("Ollama models"));
    EXPECT_EQ(report.entries[1].group, QStringLiteral("Codex sessions"));
    // The size is compared with what the file takes up on disk, which depends on the file system
    // and need not equal the length asked for.
    EXPECT_EQ(report.entries[0].bytes, allocatedSize(path(QStringLiteral(".ollama/models/blobs/sha256-1"))));
    EXPECT_EQ(report.skipped, 0);
    EXPECT_FALSE(report.limitReached);
}

TEST_F(AiStorageTest, TheSharedBudgetStopsTheFoldersAfterIt) {
    for (int i = 0; i < 5; ++i) file(QStringLiteral(".codex/sessions/rollout-%1.jsonl").arg(i), 4096, 0);
    file(QStringLiteral(".claude/projects/app/x.jsonl"), 4096, 0);

    // A budget of 3 runs out among the five Codex files. Their entry is still reported but marked
    // partial, and the Claude folder after it gets no entry at all, not one of size zero.
    const DiskReport report = Storage::aiData(Storage::Budget::make(3, 60));

    ASSERT_EQ(report.entries.size(), 1);
    EXPECT_EQ(report.entries[0].group, QStringLiteral("Codex sessions"));
    EXPECT_TRUE(report.entries[0].partial);
    EXPECT_TRUE(report.limitReached);
}

class ConversationsTest : public AiStorageTest {};

TEST_F(ConversationsTest, ReportsOldConversationFilesOfEachRoot) {
    // The same valid name is used in several places, so only the folder, the depth or the link
    // decides whether a file is reported.
    const QString uuidFile = QString::fromLatin1(kUuid) + QStringLiteral(".jsonl");
    file(QStringLiteral(".codex/sessions/2025/01/01/rollout-old.jsonl"), 8192, 40);
    // One day old, so it is left out at a minimum of 30 days and is the fifth entry when the
    // minimum is 0.
    file(QStringLiteral(".codex/sessions/2025/01/01/rollout-new.jsonl"), 8192, 1);
    // Old enough and in the right folder, but without the "rollout-" prefix.
    file(QStringLiteral(".codex/sessions/history.jsonl"), 8192, 40);
    file(QStringLiteral(".codex/archived_sessions/rollout-archived.jsonl"), 4096, 100);
    // Valid by name and age; the hidden folder it lies in is what keeps it out.
    file(QStringLiteral(".codex/archived_sessions/.hidden/rollout-hidden.jsonl"), 4096, 100);
    file(QStringLiteral(".claude/projects/app/") + uuidFile, 16384, 40);
    file(QStringLiteral(".claude/projects/app/subagents/") + uuidFile, 4096, 40);
    file(QStringLiteral(".claude/projects/a/b/c/d/e/") + uuidFile, 4096, 40);    // level 6
    file(QStringLiteral(".claude/projects/a/b/c/d/e/f/") + uuidFile, 4096, 40);  // level 7
    file(QStringLiteral("elsewhere/") + uuidFile, 4096, 40);
    testsupport::makeSymlink(path(QStringLiteral("elsewhere/")) + uuidFile,
                             path(QStringLiteral(".claude/projects/linked/")) + uuidFile);

    const DiskReport report = Storage::archivedConversations(30);

    // Of the eleven paths laid out above, four remain. They come largest first, 16384, then 8192,
    // then the two of 4096 bytes, whichever tool they belong to.
    ASSERT_EQ(report.entries.size(), 4) << qPrintable(names(report).join(u','));
    EXPECT_EQ(report.entries[0].url, path(QStringLiteral(".claude/projects/app/")) + uuidFile);
    EXPECT_EQ(report.entries[0].group, QStringLiteral("Claude Code sessions"));
    EXPECT_EQ(report.entries[1].name, QStringLiteral("rollout-old.jsonl"));
    EXPECT_EQ(report.entries[1].group, QStringLiteral("Codex sessions"));
    EXPECT_EQ(report.entries[2].url, path(QStringLiteral(".claude/projects/a/b/c/d/e/")) + uuidFile);
    EXPECT_EQ(report.entries[3].name, QStringLiteral("rollout-archived.jsonl"));
    EXPECT_EQ(report.entries[3].group, QStringLiteral("Codex archives"));
    EXPECT_EQ(report.skipped, 0);
    EXPECT_FALSE(report.limitReached);

    // With no minimum age every conversation file modified before now counts.
    EXPECT_EQ(Storage::archivedConversations(0).entries.size(), 5);
}

TEST_F(ConversationsTest, UnreadableFoldersAreCountedAndTheWalkGoesOn) {
    file(QStringLiteral(".codex/sessions/locked/rollout-a.jsonl"), 4096, 40);
    file(QStringLiteral(".codex/sessions/open/rollout-b.jsonl"), 4096, 40);
    const QString locked = path(QStringLiteral(".codex/sessions/locked"));
    // The fault is injected instead of taking away permissions, which would not stop a test run as
    // root.
    testsupport::failOpening(locked);

    const DiskReport report = Storage::archivedConversations(30);
    EXPECT_EQ(names(report), QStringList{QStringLiteral("rollout-b.jsonl")});
    // The locked folder counts once, whatever it holds, and its neighbour is still reported.
    EXPECT_EQ(report.skipped, 1);
}

TEST_F(ConversationsTest, ARootReachedThroughALinkIsNotWalked) {
    // Name, age and depth would all let this file in, so the link at .claude/projects is the only
    // reason for an empty report.
    file(QStringLiteral("real/app/") + QString::fromLatin1(kUuid) + QStringLiteral(".jsonl"), 4096, 40);
    testsupport::makeFolder(path(QStringLiteral(".claude")));
    testsupport::makeSymlink(path(QStringLiteral("real")), path(QStringLiteral(".claude/projects")));
    EXPECT_TRUE(Storage::archivedConversations(30).entries.isEmpty());
}

TEST_F(ConversationsTest, WhenTheCodexFoldersSpendTheBudgetClaudeCodeIsNotWalked) {
    for (int i = 0; i < 4; ++i) file(QStringLiteral(".codex/sessions/rollout-%1.jsonl").arg(i), 4096, 40);
    file(QStringLiteral(".claude/projects/app/") + QString::fromLatin1(kUuid) + QStringLiteral(".jsonl"), 4096, 40);

    // Each old file costs two: its visit and its measurement.
    const DiskReport report = Storage::archivedConversations(30, Storage::Budget::make(8, 60));
    EXPECT_EQ(report.entries.size(), 4);
    for (const DiskEntry& entry : report.entries) EXPECT_EQ(entry.group, QStringLiteral("Codex sessions"));
    EXPECT_TRUE(report.limitReached);

    // The same tree with room to spare gives the four Codex files and the Claude one, which proves
    // that the budget alone kept it out before.
    const DiskReport roomy = Storage::archivedConversations(30, Storage::Budget::make(100, 60));
    EXPECT_EQ(roomy.entries.size(), 5);
    EXPECT_FALSE(roomy.limitReached);
}

}  // namespace
