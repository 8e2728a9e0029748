/*
 * Carries out the actions of the Analyze and conversation pages on real files and checks workspace
 * state, disk and operation log together. A scan fills a report in the workspace; a request to
 * move entries merely sets `pending`, and the files move when the action stored there is run. Both
 * the scan and the move finish later, so a test waits for idle before it reads any result. Entries
 * are copied out of the report before a move, because the move changes the report they came from.
 */
#include "pages/analyze/analyze_actions.h"

#include "platform/file_name.h"
#include "services/operation_log.h"
#include "services/storage.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/workspace/shell_test_support.h"
#include "workspace/workspace_state.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using testsupport::writeAllocatedFile;

class AnalyzeActionsTest : public shelltest::ShellTest {
protected:
    // The source of running applications is set through a static function and so outlives the
    // fixture. Clearing it here keeps a list set by one test from refusing moves in the next.
    ~AnalyzeActionsTest() override { AnalyzeActions::setRunningApplications({}); }

    AnalyzeActions& actions() { return AnalyzeActions::of(workspace()); }

    // Analyses `folder` and waits for the result.
    void analyze(const QString& folder) {
        actions().analyze(folder);
        // A failed ASSERT leaves this helper alone, not the test that called it; the test goes on
        // and usually fails at its next check.
        ASSERT_TRUE(waitUntilIdle());
    }

    // The pointer leads into the current report, or is null when there is no report or no such
    // name. Tests copy the entry at once, since a later scan or move may replace the report.
    const DiskEntry* listed(const QString& name) {
        if (!workspace().analysis()) return nullptr;
        for (const DiskEntry& entry : workspace().analysis()->entries) {
            if (entry.name == name) return &entry;
        }
        return nullptr;
    }

    // Confirms the pending review and waits for the move.
    void confirm() {
        ASSERT_TRUE(workspace().pending().has_value());
        // The action is copied first, because clearing `pending` destroys the one stored there.
        // Clearing comes before the call, so the move starts with no question left open.
        const std::function<void()> action = workspace().pending()->action;
        workspace().pending.set(std::nullopt);
        action();
        ASSERT_TRUE(waitUntilIdle());
    }

    QStringList logLines() {
        QFile log(OperationLog::url());
        // A log that was never written gives an empty list, just as an empty one does; tests rely
        // on this to show that nothing was logged.
        if (!log.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // The desktop Trash keeps the moved items under "files" and a record for each under "info";
    // this leads to the item.
    QString trashed(const QString& name) { return home.file(QStringLiteral(".local/share/Trash/files/") + name); }
};

TEST_F(AnalyzeActionsTest, AnalysisShowsTheFolderAndAFailureKeepsIt) {
    writeAllocatedFile(home.file(QStringLiteral("Documents/a/x")), 3000000);
    writeAllocatedFile(home.file(QStringLiteral("Documents/b.bin")), 1000000);
    EXPECT_TRUE(AnalyzeActions::of(workspace()).objectName() == QStringLiteral("analyzeActions"));
    ASSERT_TRUE(workspace().actions.analyze && workspace().actions.scanAI);

    analyze(home.file(QStringLiteral("Documents")));
    EXPECT_EQ(workspace().folder(), home.file(QStringLiteral("Documents")));
    ASSERT_TRUE(workspace().analysis().has_value());
    ASSERT_EQ(workspace().analysis()->entries.size(), 2);
    // Larger entries come first: folder a with 3,000,000 bytes stands before b.bin with 1,000,000.
    EXPECT_EQ(workspace().analysis()->entries[0].name, QStringLiteral("a"));

    // A scan that fails must leave the folder and its two entries as they were and explain itself
    // in the status text.
    analyze(home.file(QStringLiteral("missing")));
    EXPECT_EQ(workspace().folder(), home.file(QStringLiteral("Documents")));
    EXPECT_EQ(workspace().analysis()->entries.size(), 2);
    ASSERT_TRUE(workspace().statusLine().has_value());
    EXPECT_FALSE(workspace().statusLine()->isEmpty());
}

TEST_F(AnalyzeActionsTest, OverviewRefreshesOnlyWhenAsked) {
    writeAllocatedFile(home.file(QStringLiteral("note")), 10000);
    actions().loadOverview(false);
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(workspace().diskOverview().has_value());
    // value(0) gives an unnamed entry when the list is empty, so an empty overview fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(workspace().diskOverview()->entries.value(0).name, QStringLiteral("Home"));
}

// Asks for three entries of which .hidden is refused, so two move. The same two are also ticked
// and listed as large files beforehand, to show that a move takes them out of the report, the
// selection and the large files.
TEST_F(AnalyzeActionsTest, TrashMovesTheChosenEntriesAndLogsOneSession) {
    writeAllocatedFile(home.file(QStringLiteral("Documents/a/x")), 3000000);
    writeAllocatedFile(home.file(QStringLiteral("Documents/b.bin")), 1000000);
    testsupport::writeFile(home.file(QStringLiteral("Documents/.hidden")), "h");
    analyze(home.file(QStringLiteral("Documents")));
    ASSERT_TRUE(listed(QStringLiteral("a")) && listed(QStringLiteral("b.bin")) && listed(QStringLiteral(".hidden")));
    const DiskEntry a = *listed(QStringLiteral("a"));
    const DiskEntry b = *listed(QStringLiteral("b.bin"));
    const DiskEntry hidden = *listed(QStringLiteral(".hidden"));
    actions().toggleAnalysisSelection(a);
    actions().toggleAnalysisSelection(b);
    workspace().largeFiles.set({b});

    // The refused entry is asked for first and logged first.
    actions().confirmTrash({hidden, a, b}, Storage::TrashMode::analysis);
    ASSERT_TRUE(workspace().pending().has_value());
    EXPECT_EQ(workspace().pending()->title, QStringLiteral("Move 3 selected items to Trash?"));
    EXPECT_EQ(workspace().pending()->actionTitle, QStringLiteral("Move to Trash"));
    confirm();

    EXPECT_FALSE(QFileInfo::exists(a.url));
    EXPECT_TRUE(QFileInfo::exists(trashed(QStringLiteral("a/x"))));
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral(".local/share/Trash/info/b.bin.trashinfo"))));
    EXPECT_TRUE(QFileInfo::exists(hidden.url));
    ASSERT_TRUE(workspace().statusLine().has_value());
    // The text begins with the number of items moved, followed by a new line with the name of the
    // refused item and the reason.
    EXPECT_TRUE(workspace().statusLine()->startsWith(QStringLiteral("2 items moved to Trash.\n.hidden: ")));
    ASSERT_EQ(workspace().analysis()->entries.size(), 1);
    EXPECT_EQ(workspace().analysis()->entries[0].name, QStringLiteral(".hidden"));
    EXPECT_TRUE(workspace().analysisSelection().isEmpty());
    EXPECT_TRUE(workspace().largeFiles().isEmpty());

    const QStringList lines = logLines();
    // One line opens the session, three tell what became of the entries in the order asked, and
    // one closes it with the totals: 1 + 3 + 1 = 5.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("analyze session started")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("FAILED ") + hidden.url));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("TRASHED ") + a.url + QStringLiteral(" (3 MB)"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].contains(QStringLiteral("TRASHED ") + b.url));
    EXPECT_TRUE(lines[4].contains(QStringLiteral(", 2 items, 4 MB ")));
}

TEST_F(AnalyzeActionsTest, AnEntryDeletedMeanwhileCountsAsGone) {
    writeAllocatedFile(home.file(QStringLiteral("Documents/old.bin")), 5000);
    analyze(home.file(QStringLiteral("Documents")));
    const DiskEntry old = *listed(QStringLiteral("old.bin"));
    actions().toggleAnalysisSelection(old);
    actions().confirmTrash({old}, Storage::TrashMode::analysis);
    // Removed between the request and its confirmation, so the entry held by the pending action
    // describes a file that no longer exists.
    ASSERT_TRUE(QFile::remove(old.url));
    confirm();
    // The move refused it as changed, yet it is gone: out of the list and logged as moved.
    EXPECT_TRUE(workspace().statusLine()->startsWith(QStringLiteral("0 items moved to Trash.\nold.bin: ")));
    EXPECT_TRUE(workspace().analysis()->entries.isEmpty());
    EXPECT_TRUE(workspace().analysisSelection().isEmpty());
    const QStringList lines = logLines();
    // The two counts differ on purpose: the status text counts moves made, 0, while the closing
    // line of the log counts entries that are gone, 1.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].contains(QStringLiteral("TRASHED ") + old.url));
    EXPECT_TRUE(lines[2].contains(QStringLiteral(", 1 items, ")));
}

TEST_F(AnalyzeActionsTest, AFailedMoveOfANameThatIsNotUtf8KeepsItListedSelectedAndLoggedFailed) {
    // The byte FF cannot occur in UTF-8, so the name is put together as bytes and then turned into
    // the text form that stands for such names within the program.
    const QString bad = platform::fileNameText(QFile::encodeName(home.file(QStringLiteral("Documents"))) + "/bad\xFF.txt");
    writeAllocatedFile(bad, 4000);
    analyze(home.file(QStringLiteral("Documents")));
    ASSERT_TRUE(listed(Storage::lastPathComponent(bad)));
    const DiskEntry entry = *listed(Storage::lastPathComponent(bad));
    // The scan must give back the very same text, otherwise the checks on `bad` below would speak
    // of another path.
    ASSERT_EQ(entry.url, bad);
    actions().toggleAnalysisSelection(entry);
    workspace().largeFiles.set({entry});

    // A Trash that cannot be made: its data folder lies under a file.
    testsupport::writeFile(home.root() + QStringLiteral("/blocker"), "x");
    testsupport::ScopedEnvironment environment{"XDG_DATA_HOME"};
    // Changed after the scan and before the confirmation, so the scan runs normally and the move
    // alone meets the unusable data folder.
    environment.set("XDG_DATA_HOME", QFile::encodeName(home.root() + QStringLiteral("/blocker/data")));
    actions().confirmTrash({entry}, Storage::TrashMode::analysis);
    confirm();

    // The 4,000 bytes take up one block of 4,096, so this shows that the file is still in place
    // with its content.
    EXPECT_EQ(testsupport::allocatedSize(bad), 4096);
    EXPECT_TRUE(workspace().statusLine()->startsWith(QStringLiteral("0 items moved to Trash.\n")));
    ASSERT_EQ(workspace().analysis()->entries.size(), 1);
    EXPECT_EQ(workspace().analysis()->entries[0].url, bad);
    EXPECT_TRUE(workspace().analysisSelection().contains(bad));
    EXPECT_EQ(workspace().largeFiles().size(), 1);
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 3);
    // The log writes the odd byte out as the four characters \xFF, which is why the path is
    // escaped before it is compared.
    EXPECT_TRUE(lines[1].contains(QStringLiteral("FAILED ") + OperationLog::escaped(bad))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("/Documents/bad\\xFF.txt (4 KB)"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(QStringLiteral(", 0 items, Zero KB ")));
}

TEST_F(AnalyzeActionsTest, NothingToConfirmForNoEntries) {
    // An empty request must not put up a question that would move nothing.
    actions().confirmTrash({}, Storage::TrashMode::analysis);
    EXPECT_FALSE(workspace().pending().has_value());
}

class ConversationTest : public AnalyzeActionsTest {
protected:
    // A Codex session file `days` old.
    QString session(const QString& name, int days) {
        const QString path = home.file(QStringLiteral(".codex/sessions/2025/01/") + name);
        testsupport::writeFile(path, "{}\n");
        // Widened to 64 bits before multiplying, so a large number of days cannot overflow an int;
        // 100 days are 8,640,000 seconds. The time is set last because writing the file would
        // renew it.
        testsupport::setTimes(path, QDateTime::currentSecsSinceEpoch() - qint64(days) * 86400);
        return path;
    }

    void scan() {
        actions().scanChats();
        ASSERT_TRUE(waitUntilIdle());
        ASSERT_TRUE(workspace().conversationReport().has_value());
    }
};

TEST_F(ConversationTest, TicksGoInReportOrderAndANewScanClearsThem) {
    session(QStringLiteral("rollout-a.jsonl"), 100);
    session(QStringLiteral("rollout-b.jsonl"), 120);
    session(QStringLiteral("rollout-c.jsonl"), 140);
    scan();
    const QList<DiskEntry> found = workspace().conversationReport()->entries;
    ASSERT_EQ(found.size(), 3);
    // Ticked in the order third, first, second. The message must still name them first, second,
    // third, so it follows the report and not the order of the clicks.
    for (int i : {2, 0, 1}) actions().toggleConversation(found[i].url);
    actions().trashChosenConversations();
    ASSERT_TRUE(workspace().pending().has_value());
    EXPECT_EQ(workspace().pending()->message,
              found[0].name + QStringLiteral(", ") + found[1].name + QStringLiteral(", ") + found[2].name +
                  QStringLiteral(". You can restore these items from Trash."));

    // Dropping the question without running its action leaves all three files in place, so the
    // empty selection below comes from the new scan and not from a move.
    workspace().pending.set(std::nullopt);
    scan();
    EXPECT_TRUE(workspace().chatSelection().isEmpty());
}

TEST_F(ConversationTest, ARunningDesktopAIAppRefusesTheMove) {
    const QString a = session(QStringLiteral("rollout-a.jsonl"), 100);
    scan();
    // The identifier is written with capitals to show that letter case does not matter when a
    // running application is recognised.
    AnalyzeActions::setRunningApplications([] { return QList<CleanActiveApp>{{QStringLiteral("COM.OpenAI.Codex"), {}}}; });
    actions().toggleConversation(a);
    actions().trashChosenConversations();
    // The question can still be asked while the application runs; the refusal comes when it is
    // confirmed. It comes before a log session is opened, hence the empty log below.
    confirm();
    EXPECT_EQ(workspace().statusLine(), QStringLiteral("Quit the desktop AI tools before moving their local transcripts."));
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_EQ(workspace().conversationReport()->entries.size(), 1);
    EXPECT_TRUE(workspace().chatSelection().contains(a));
    EXPECT_TRUE(logLines().isEmpty());

    AnalyzeActions::setRunningApplications([] { return QList<CleanActiveApp>{{QStringLiteral("org.editor"), {}}}; });
    // No new tick is needed: the refused move left the conversation chosen, and the same choice is
    // now carried out.
    actions().trashChosenConversations();
    confirm();
    EXPECT_EQ(workspace().statusLine(), QStringLiteral("1 item moved to Trash."));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(workspace().conversationReport()->entries.isEmpty());
    EXPECT_TRUE(workspace().chatSelection().isEmpty());
    EXPECT_TRUE(logLines().value(1).contains(QStringLiteral("TRASHED ") + a));
}

}  // namespace
