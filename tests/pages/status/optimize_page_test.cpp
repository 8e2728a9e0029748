/*
 * Covers the maintenance tasks from the batch logic up to the page. performOptimize runs the
 * chosen tasks one after another, gathers the commands some of them hand in, submits those as one
 * batch and replaces the outcomes of just those tasks when the batch is refused. OptimizeActions
 * ties this to the workspace, where the page reads the selection, the busy state, the outcomes and
 * the report. Tests use a table of prepared answers for the tasks, except one that runs the real
 * tasks on an empty system root. The last ones cover restarting services and the alignment of the
 * columns.
 */
#include "pages/status/optimize_page.h"

#include "design/kestrin_text.h"
#include "design/selection_button.h"
#include "pages/status/clipped_message.h"
#include "pages/status/optimize_actions.h"
#include "pages/status/optimize_texts.h"
#include "platform/system_root.h"
#include "services/operation_log.h"
#include "tests/pages/status/status_page_test_support.h"
#include "workspace/system_symbol.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <memory>

namespace {

using statustest::textOf;

// A log that cannot be opened reads as empty text. The line counts below presume a log without
// earlier sessions, which is why even the tests without a page keep a TempHome alive for their
// whole length.
QString logText() {
    QFile file(OperationLog::url());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// Tasks that answer from a table: purgeMemory and dnsCache hand in
// commands, quickLook applies, thumbnails fails, the rest stay unchanged.
// The batch answers `batchMessage`; the calls are recorded.
struct FakeTasks {
    // In the order of the calls, so a test can compare the sequence as well as the set.
    QList<OptimizeTask> performed;
    QList<QStringList> batches;
    // Without a value the batch counts as approved; a text is the reason for a refusal.
    std::optional<QString> batchMessage;

    // Both functions hold a pointer to this object, so it has to stay in place for as long as the
    // runner is in use.
    OptimizeRunner runner() {
        return {[this](OptimizeTask task) -> OptimizeResult {
                    performed.append(task);
                    switch (task) {
                    // The second member is the command the task hands in for the batch; empty
                    // braces mean that it has none.
                    case OptimizeTask::quickLook: return {OptimizeOutcome::applied(QStringLiteral("Reset")), {}};
                    case OptimizeTask::thumbnails:
                        // The message has two lines so that the log can be seen to keep an entry
                        // on one.
                        return {OptimizeOutcome::failed(QStringLiteral("first line\nsecond line")), {}};
                    case OptimizeTask::purgeMemory:
                        return {OptimizeOutcome::applied(QStringLiteral("Purged")), QStringLiteral("purge")};
                    case OptimizeTask::dnsCache:
                        return {OptimizeOutcome::applied(QStringLiteral("Flushed")), QStringLiteral("flush")};
                    case OptimizeTask::periodic: return {OptimizeOutcome::unchanged(QStringLiteral("Recent")), {}};
                    default: return {OptimizeOutcome::unchanged(QStringLiteral("Fine")), {}};
                    }
                },
                [this](const QStringList& commands) -> std::optional<QString> {
                    // An empty batch would be recorded too. It is answered as approved, since with
                    // no commands there is nothing to refuse.
                    batches.append(commands);
                    return commands.isEmpty() ? std::nullopt : batchMessage;
                }};
    }
};

TEST(PerformOptimize, ARefusedBatchSkipsExactlyTheTasksWithCommands) {
    testsupport::TempHome home;
    FakeTasks fake;
    fake.batchMessage = QStringLiteral("Administrator approval was not given.");
    // Two of the five hand in commands, purgeMemory and dnsCache, with periodic between them. A
    // refusal that hit everything after the first command would show on periodic.
    const QList<OptimizeTask> tasks{OptimizeTask::quickLook, OptimizeTask::thumbnails, OptimizeTask::purgeMemory,
                                    OptimizeTask::periodic, OptimizeTask::dnsCache};
    const auto outcomes = performOptimize(tasks, fake.runner());

    EXPECT_EQ(fake.performed, tasks);
    // Both commands go into a single batch, in the order of their tasks, so approval is asked for
    // once.
    ASSERT_EQ(fake.batches.size(), 1);
    EXPECT_EQ(fake.batches[0], (QStringList{QStringLiteral("purge"), QStringLiteral("flush")}));
    // The refusal replaces the "Purged" and "Flushed" that the two tasks had already answered,
    // because without the batch their work was not done.
    const OptimizeOutcome refused = OptimizeOutcome::skipped(*fake.batchMessage);
    EXPECT_EQ(outcomes.value(OptimizeTask::purgeMemory), refused);
    EXPECT_EQ(outcomes.value(OptimizeTask::dnsCache), refused);
    // An admin task that handed in no command keeps its own outcome.
    EXPECT_EQ(outcomes.value(OptimizeTask::periodic), OptimizeOutcome::unchanged(QStringLiteral("Recent")));
    EXPECT_EQ(outcomes.value(OptimizeTask::quickLook), OptimizeOutcome::applied(QStringLiteral("Reset")));
    EXPECT_EQ(outcomes.size(), 5);
    // Applied is quickLook, unchanged is periodic, skipped are purgeMemory and dnsCache, and
    // failed is thumbnails: five outcomes in all.
    EXPECT_EQ(optimizeSummary(outcomes), QStringLiteral("Applied 1 optimizations · 1 unchanged · 2 skipped · 1 failed"));

    // One session: its entries in catalogue order, one line each, and the
    // applied ones counted as its items.
    const QStringList lines = logText().split(u'\n', Qt::SkipEmptyParts);
    // A start line, five entries and an end line make 7. The count also proves that the two-line
    // message of thumbnails was written as one line, since a raw line feed would give 8.
    ASSERT_EQ(lines.size(), 7) << logText().toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("optimize session started")));
    const char* order[] = {"quickLook", "thumbnails", "purgeMemory", "periodic", "dnsCache"};
    // Entry `at` stands at `at + 1`, after the start line.
    for (int at = 0; at < 5; ++at) EXPECT_TRUE(lines[at + 1].contains(QLatin1String(order[at]))) << at;
    EXPECT_TRUE(lines[1].contains(QStringLiteral("APPLIED")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("FAILED")));
    EXPECT_TRUE(lines[3].contains(QStringLiteral("SKIPPED")));
    // Three tasks answered applied, but two of them were turned into skipped, so the session
    // counts 1.
    EXPECT_TRUE(lines[6].contains(QStringLiteral(", 1 items, ")));
}

TEST(PerformOptimize, AnApprovedBatchKeepsTheTasksOwnOutcomes) {
    testsupport::TempHome home;
    FakeTasks fake;
    // No refusal text is set here, so the batch is approved and purgeMemory keeps "Purged". It is
    // the only applied task of the two, hence the 1 item in the log.
    const auto outcomes =
        performOptimize({OptimizeTask::purgeMemory, OptimizeTask::openWith}, fake.runner());
    EXPECT_EQ(outcomes.value(OptimizeTask::purgeMemory), OptimizeOutcome::applied(QStringLiteral("Purged")));
    EXPECT_EQ(outcomes.value(OptimizeTask::openWith), OptimizeOutcome::unchanged(QStringLiteral("Fine")));
    EXPECT_TRUE(logText().contains(QStringLiteral(", 1 items, ")));
}

class OptimizePageTest : public statustest::StatusPageTest {
protected:
    // The page gets the workspace and no pointer to the actions: a click reaches the runner
    // through what OptimizeActions has set up there. The window has to be active because several
    // tests press keys, and keys need a focus to go to. EXPECT is used since ASSERT cannot return
    // from a constructor.
    OptimizePageTest() {
        actions_ = new OptimizeActions(workspace(), fake.runner());
        page_ = new OptimizePage(workspace());
        QWidget* window = host(page_);
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }

    QPushButton* button(const QString& name) { return page_->findChild<QPushButton*>(name); }

    // Goes by the title of the box and gives null when there is no match; the tests use the result
    // unchecked for tasks in the catalogue.
    SelectionButton* select(OptimizeTask task) {
        for (SelectionButton* box : page_->findChildren<SelectionButton*>())
            if (box->title() == QStringLiteral("Select ") + title(task)) return box;
        return nullptr;
    }

    // The whole message of the task's result, however much of it shows.
    QString result(OptimizeTask task) {
        // The row's object name is the raw value of the task. A missing row or label gives a text
        // of its own, so it cannot be mistaken for "Not run yet".
        QWidget* row = page_->findChild<QWidget*>(rawValue(task));
        auto* label = row ? row->findChild<ClippedMessage*>(QStringLiteral("result")) : nullptr;
        return label ? label->message() : QStringLiteral("(missing)");
    }

    bool waitIdle() {
        // Waiting this way keeps the event loop going, so a result delivered as an event can
        // arrive.
        return QTest::qWaitFor([this] { return !workspace().busy(); }, 10000);
    }

    // Member of the fixture because the runner given to the actions points into it. Tests may set
    // the batch answer later, as it is read when the batch runs.
    FakeTasks fake;
    OptimizeActions* actions_ = nullptr;
    OptimizePage* page_ = nullptr;
};

TEST_F(OptimizePageTest, SelectionDrivesTheTwoButtons) {
    // At the start every task of the catalogue is selected, so the first press of the other button
    // clears instead of selecting.
    EXPECT_EQ(button(QStringLiteral("runTasks"))->text(), QStringLiteral("Run 19 tasks"));
    EXPECT_EQ(button(QStringLiteral("selectAll"))->text(), QStringLiteral("Clear all"));
    EXPECT_EQ(page_->findChildren<SelectionButton*>().size(), 19);

    button(QStringLiteral("selectAll"))->click();
    EXPECT_TRUE(workspace().optimizeSelection().isEmpty());
    EXPECT_EQ(button(QStringLiteral("selectAll"))->text(), QStringLiteral("Select all"));
    EXPECT_EQ(button(QStringLiteral("runTasks"))->text(), QStringLiteral("Run 0 tasks"));
    EXPECT_FALSE(button(QStringLiteral("runTasks"))->isEnabled());
    // Return does nothing while the button is disabled.
    QTest::keyClick(page_, Qt::Key_Return);
    EXPECT_FALSE(workspace().busy());
    EXPECT_TRUE(fake.performed.isEmpty());

    // One click selects and the next takes it back, with the number on the run button following.
    // Its wording stays plural for 1.
    select(OptimizeTask::dnsCache)->click();
    EXPECT_EQ(select(OptimizeTask::dnsCache)->state(), SelectionState::checked);
    EXPECT_EQ(button(QStringLiteral("runTasks"))->text(), QStringLiteral("Run 1 tasks"));
    select(OptimizeTask::dnsCache)->click();
    EXPECT_EQ(select(OptimizeTask::dnsCache)->state(), SelectionState::unchecked);
    EXPECT_FALSE(workspace().optimizeSelection().contains(OptimizeTask::dnsCache));
}

TEST_F(OptimizePageTest, ARunReplacesTheOutcomesWholeAndFillsTheReport) {
    // The report at the end is made from a sample, so one has to be there before the run.
    ASSERT_TRUE(statusfixture::publish(monitor()));
    // An outcome from an earlier run, for a task that is not in this one. It has to be gone
    // afterwards; merging the new outcomes into the old would leave "Old" on its row.
    workspace().optimizeOutcomes.set({{OptimizeTask::dsStore, OptimizeOutcome::applied(QStringLiteral("Old"))}});
    workspace().optimizeSelection.set({OptimizeTask::quickLook, OptimizeTask::thumbnails, OptimizeTask::dnsCache});
    fake.batchMessage = QStringLiteral("/usr/sbin/dscacheutil: No such file or directory");

    // Return runs the tasks when the button is enabled. The run is marked busy before the key
    // press returns, so the expectations below need no waiting.
    QTest::keyClick(page_, Qt::Key_Return);
    EXPECT_TRUE(workspace().busy());
    EXPECT_FALSE(button(QStringLiteral("runTasks"))->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("selectAll"))->isEnabled());
    EXPECT_FALSE(select(OptimizeTask::quickLook)->isEnabled());
    for (QPushButton* restart : page_->findChildren<QPushButton*>(QStringLiteral("Restart")))
        EXPECT_FALSE(restart->isEnabled());
    // Ticking during the run does not change its list.
    workspace().optimizeSelection.set({OptimizeTask::openWith});
    ASSERT_TRUE(waitIdle());

    EXPECT_EQ(fake.performed,
              (QList<OptimizeTask>{OptimizeTask::quickLook, OptimizeTask::thumbnails, OptimizeTask::dnsCache}));
    // quickLook is applied, thumbnails fails and dnsCache is skipped through the refused batch.
    // Nothing is unchanged, and that part still appears with 0.
    EXPECT_EQ(textOf(page_, QStringLiteral("optimizeSummary")),
              QStringLiteral("Applied 1 optimizations · 0 unchanged · 1 skipped · 1 failed"));
    EXPECT_EQ(result(OptimizeTask::quickLook), QStringLiteral("Reset"));
    EXPECT_EQ(result(OptimizeTask::thumbnails), QStringLiteral("first line\nsecond line"));
    EXPECT_EQ(result(OptimizeTask::dnsCache), *fake.batchMessage);
    // Each outcome shows a symbol that is drawn, not just named.
    for (OptimizeTask task : {OptimizeTask::quickLook, OptimizeTask::thumbnails, OptimizeTask::dnsCache}) {
        SymbolView* symbol = page_->findChild<QWidget*>(rawValue(task))->findChild<SymbolView*>();
        ASSERT_TRUE(symbol && symbol->isVisible()) << rawValue(task).toStdString();
        EXPECT_TRUE(SystemSymbol::isKnown(symbol->name())) << symbol->name().toStdString();
    }
    EXPECT_EQ(result(OptimizeTask::dsStore), QStringLiteral("Not run yet"));
    // Ticked while the run was going on, but not part of it.
    EXPECT_EQ(result(OptimizeTask::openWith), QStringLiteral("Not run yet"));
    EXPECT_EQ(textOf(page_, QStringLiteral("maintenanceReport")),
              maintenanceReport(*monitor().sample()).join(QStringLiteral(" · ")));
    EXPECT_TRUE(button(QStringLiteral("runTasks"))->isEnabled());
}

// How high a label like `like` is with `lines` short lines.
int linesHigh(const QLabel& like, int lines) {
    // Measured on a real label, since the height of n lines is not simply n times a font height.
    // Font, wrapping and interaction flags are taken over because they can change how a label lays
    // out its text. Each line is a single x, too short to wrap at the label's width, so the result
    // is the height of exactly `lines` lines.
    QLabel label;
    label.setFont(like.font());
    label.setWordWrap(true);
    label.setTextInteractionFlags(like.textInteractionFlags());
    QStringList text;
    for (int i = 0; i < lines; ++i) text << QStringLiteral("x");
    label.setText(text.join(u'\n'));
    return label.heightForWidth(like.contentsRect().width());
}

// A result longer than its two lines ends the second in "…"; the whole
// message is what a copy of it gives and what assistive technology reads.
TEST_F(OptimizePageTest, ALongResultEndsItsSecondLineInAnEllipsisAndKeepsTheWholeMessage) {
    // 39 names of 19 characters, joined by commas, give a message of 858 characters, far more than
    // two lines hold.
    QStringList agents;
    for (int i = 1; i <= 39; ++i) agents << QStringLiteral("com.example.agent%1").arg(i, 2, 10, QLatin1Char('0'));
    const QString listed = QStringLiteral("Moved 39 broken launch agents to Trash: ") + agents.join(QStringLiteral(", ")) + u'.';
    struct Case {
        OptimizeTask task;
        QString message;
        // Exactly what shows, where the fonts do not decide it.
        std::optional<QString> shown;
    };
    // One case for each way to end: too long by wrapping, too long by its own line feeds, and
    // short enough to show whole. For the first the place of the cut depends on the fonts, so only
    // its properties are checked.
    const Case cases[] = {
        {OptimizeTask::loginItems, listed, std::nullopt},
        {OptimizeTask::legacyOverrides, QStringLiteral("first line\nsecond line\nthird line"),
         QStringLiteral("first line\nsecond line…")},
        {OptimizeTask::quickLook, QStringLiteral("Reset"), QStringLiteral("Reset")},
    };
    QHash<OptimizeTask, OptimizeOutcome> outcomes;
    for (const Case& c : cases) outcomes.insert(c.task, OptimizeOutcome::applied(c.message));
    workspace().optimizeOutcomes.set(outcomes);
    // Where the text is cut depends on the width of the label, which layout settles first.
    QApplication::processEvents();

    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.task).toStdString());
        auto* label = page_->findChild<QWidget*>(rawValue(c.task))->findChild<QLabel*>(QStringLiteral("result"));
        ASSERT_TRUE(label);
        const QString shown = label->text();
        if (c.shown) {
            EXPECT_EQ(shown, *c.shown);
        }
        const int high = label->heightForWidth(label->contentsRect().width());
        EXPECT_LE(high, linesHigh(*label, 2));
        // A shortened text without its last character, the "…", must be a true beginning of the
        // message. It also has to be higher than one line, so that a cut that gave away the second
        // line would fail. The short message is equal to what shows and skips this.
        if (shown != c.message) {
            EXPECT_TRUE(shown.endsWith(u'…'));
            EXPECT_TRUE(c.message.startsWith(shown.chopped(1)));
            EXPECT_GT(high, linesHigh(*label, 1));
        }
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
        ASSERT_TRUE(accessible);
        EXPECT_EQ(accessible->text(QAccessible::Name), c.message);

        // Select All, then Copy, from the keyboard.
        label->setFocus(Qt::MouseFocusReason);
        // Emptied for each case, so that the text of the case before cannot pass for this one.
        QApplication::clipboard()->clear();
        QTest::keyClick(label, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), c.message);
    }

    // Part of what shows copies as it shows; a part that takes in the "…"
    // runs on to the message's end.
    auto* label = page_->findChild<QWidget*>(rawValue(OptimizeTask::loginItems))->findChild<QLabel*>(QStringLiteral("result"));
    // "Moved " takes positions 0 to 5, so two characters from 6 on are "39".
    label->setSelection(6, 2);
    QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("39"));
    // This selection runs to the end of what shows and so includes the "…". The copy then holds
    // the whole message from position 6 on, and neither the mark nor the cut text.
    label->setSelection(6, int(label->text().size()) - 6);
    QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), listed.mid(6));
}

TEST_F(OptimizePageTest, WithoutASampleTheReportKeepsItsLines) {
    // A recognisable line in place of a report. Without a sample the check has nothing to compute
    // from and must leave it there, not clear it.
    workspace().maintenanceReport.set({QStringLiteral("kept")});
    actions_->runMaintenanceChecks();
    EXPECT_EQ(workspace().maintenanceReport(), QStringList{QStringLiteral("kept")});
    ASSERT_TRUE(workspace().actions.runMaintenanceChecks);
}

// The page on the real tasks, on a fresh home and an empty system root: the
// programs the batch needs are missing there, so it is refused before any
// prompt and exactly the tasks that handed in commands read skipped with
// the missing programs.
TEST_F(OptimizePageTest, TheRealTasksRunOnAFreshHome) {
    const QString system = home.root() + QStringLiteral("/system");
    // The root has to exist and be empty, so that lookups fail on the missing programs and not on
    // the folder.
    ASSERT_TRUE(QDir().mkpath(system));
    platform::testing::setSystemRoot(system);
    // A shared_ptr calls its deleter even for a null pointer. The system root is therefore put
    // back at any exit from the test, including the early return of a failed ASSERT.
    const std::shared_ptr<void> restoreRoot(nullptr, [](void*) { platform::testing::setSystemRoot(QString()); });
    // The actions built on the prepared answers are deleted before the new ones are made. Without
    // a runner argument the new ones use the real tasks.
    delete actions_;
    actions_ = new OptimizeActions(workspace());
    ASSERT_TRUE(statusfixture::publish(monitor()));

    button(QStringLiteral("runTasks"))->click();
    ASSERT_TRUE(workspace().busy());
    // Real tasks may take far longer than the prepared ones, hence two minutes in place of the ten
    // seconds of waitIdle.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !workspace().busy(); }, 120000));

    const QHash<OptimizeTask, OptimizeOutcome> outcomes = workspace().optimizeOutcomes();
    ASSERT_EQ(outcomes.size(), 19);
    // The refusal is one text shared by the skipped tasks, so it can be taken from any of them. It
    // has a line for each missing program.
    const QString batch = outcomes.value(OptimizeTask::dnsCache).message;
    const QStringList missing = batch.split(u'\n');
    EXPECT_TRUE(missing.contains(QStringLiteral("/usr/sbin/diskutil: No such file or directory"))) << batch.toStdString();
    EXPECT_TRUE(missing.contains(QStringLiteral("/usr/bin/dscacheutil: No such file or directory"))) << batch.toStdString();
    for (OptimizeTask task : allOptimizeTasks) {
        const OptimizeOutcome outcome = outcomes.value(task);
        // Compared in both directions below: these two must be skipped with the batch text, and no
        // other task may be.
        const bool handedIn = task == OptimizeTask::permissions || task == OptimizeTask::dnsCache;
        // Memory under pressure would make a third; a fresh system root has
        // no pressure reading.
        EXPECT_EQ(outcome == OptimizeOutcome::skipped(batch), handedIn) << rawValue(task).toStdString();
        EXPECT_FALSE(outcome.message.isEmpty()) << rawValue(task).toStdString();
        EXPECT_EQ(result(task), outcome.message) << rawValue(task).toStdString();
    }
    EXPECT_EQ(textOf(page_, QStringLiteral("optimizeSummary")), optimizeSummary(outcomes));
    EXPECT_EQ(workspace().maintenanceReport(), maintenanceReport(*monitor().sample()));

    // One session of 19 one-line entries in catalogue order.
    const QStringList lines = logText().split(u'\n', Qt::SkipEmptyParts);
    // A start line, 19 entries and an end line.
    ASSERT_EQ(lines.size(), 21) << logText().toStdString();
    for (int at = 0; at < 19; ++at)
        EXPECT_TRUE(lines[at + 1].contains(u' ' + rawValue(allOptimizeTasks[at]))) << lines[at + 1].toStdString();
    // How many real tasks report a change is not fixed in advance, so the expected number is
    // counted from the outcomes; each true adds 1.
    qsizetype applied = 0;
    for (const OptimizeOutcome& outcome : outcomes) applied += outcome.kind == OptimizeOutcome::Kind::applied;
    EXPECT_TRUE(lines[20].contains(QStringLiteral(", %1 items, Zero KB").arg(applied))) << lines[20].toStdString();
}

// A process named like a service, owned by the test: a copy of sleep. A
// restart ends every process of that name the user runs, so the tests that
// start one (here and in the page's journey) take turns through a lock.
class ServiceProcess {
public:
    // Check `started` before relying on the process: the constructor cannot report a failed copy
    // or start in another way.
    ServiceProcess(const QString& folder, const QString& name) {
        // The lock file lies in the shared temporary folder, not in the test's home, so that
        // separate test programs meet at the same file. O_CLOEXEC keeps the child from inheriting
        // the descriptor; otherwise the lock would last as long as the child.
        lock_ = ::open(QFile::encodeName(QDir::tempPath() + QStringLiteral("/velmoret-") + name.toLower() +
                                         QStringLiteral(".lock"))
                           .constData(),
                       O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        // Waits until another holder closes its descriptor. When the file could not be opened, the
        // test goes on without a lock.
        if (lock_ >= 0) ::flock(lock_, LOCK_EX);
        const QString path = folder + u'/' + name;
        // The process takes its name from the file it was started from, so the copy is what a
        // restart by name will find. QFile::copy carries the permissions over, which keeps it
        // executable.
        QFile::copy(QStringLiteral("/bin/sleep"), path);
        // Sleeps for a minute, longer than the restart is given, and ends by itself if nobody
        // kills it.
        process_.start(path, {QStringLiteral("60")});
        started = process_.waitForStarted(5000);
    }
    // The process is killed and waited for before the lock is released, so the next holder does
    // not find it still running. Closing the descriptor is what gives up the lock.
    ~ServiceProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
        if (lock_ >= 0) ::close(lock_);
    }
    // The state is asked first because waitForFinished returns false for a process that has
    // already ended.
    bool ended() { return process_.state() == QProcess::NotRunning || process_.waitForFinished(5000); }

    bool started = false;

private:
    int lock_ = -1;
    QProcess process_;
};

TEST_F(OptimizePageTest, RestartsAreConfirmedAndEachCardKeepsItsResult) {
    // Started before the restart is raised, so that there is a process of that name to end.
    ServiceProcess spotlight(home.root(), QStringLiteral("Spotlight"));
    ASSERT_TRUE(spotlight.started);
    QWidget* card = page_->findChild<QWidget*>(QStringLiteral("Spotlight"));
    ASSERT_TRUE(card);
    card->findChild<QPushButton*>(QStringLiteral("Restart"))->click();
    ASSERT_TRUE(workspace().pending().has_value());
    EXPECT_EQ(workspace().pending()->title, QStringLiteral("Restart?"));
    EXPECT_EQ(workspace().pending()->message,
              QStringLiteral("macOS may briefly interrupt this feature while the service restarts."));
    EXPECT_EQ(workspace().pending()->actionTitle, QStringLiteral("Restart"));
    // The click only raised the question; the process is ended by this call.
    workspace().pending()->action();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(spotlight.ended());
    EXPECT_EQ(workspace().maintenanceRepairs().value(QStringLiteral("Spotlight")), QStringLiteral("Refreshed"));

    const ServiceCard notifications = serviceCards()[1];
    // Called directly, which goes past the confirmation. No process of this service was started by
    // the test, and the restart is expected to fail for that reason.
    actions_->restart(notifications);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(workspace().maintenanceRepairs().value(QStringLiteral("Notifications")),
              QStringLiteral("Could not restart the service."));
    // The card keeps to a general sentence, while the status line names the process that was not
    // restarted.
    EXPECT_TRUE(workspace().statusLine().value_or(QString()).contains(QStringLiteral("NotificationCenter")));

    QStringList details;
    for (KestrinText* text : page_->findChild<QWidget*>(QStringLiteral("Restart a service"))->findChildren<KestrinText*>())
        details.append(text->text());
    EXPECT_TRUE(details.contains(QStringLiteral("Refreshed")));
    EXPECT_TRUE(details.contains(QStringLiteral("Could not restart the service.")));
    // A result takes the place of the description on its card. The two restarted cards have lost
    // it, and the two untouched ones still show it.
    EXPECT_EQ(details.count(QStringLiteral("Restart the service for this login session.")), 2);
}

TEST_F(OptimizePageTest, ColumnHeadingsStandOverTheirColumns) {
    // Hidden texts are passed over, so a heading that exists but does not show counts as missing.
    const auto text = [](QWidget* root, const QString& shown) -> QWidget* {
        for (KestrinText* found : root->findChildren<KestrinText*>())
            if (found->text() == shown && found->isVisible()) return found;
        return nullptr;
    };
    // Headings and cells have different parents, so their positions can be compared only in global
    // coordinates.
    const auto left = [](QWidget* widget) { return widget->mapToGlobal(QPoint(0, 0)).x(); };
    QWidget* firstRow = page_->findChild<QWidget*>(rawValue(OptimizeTask::quickLook));
    ASSERT_TRUE(firstRow);
    struct Column {
        const char* heading;
        QWidget* cell;
    };
    // The result column is measured at the parent of the label, since the cell and not the text
    // inside it is what the heading stands over.
    const Column columns[] = {
        {"#", text(firstRow, QStringLiteral("01"))},
        {"TASK", text(firstRow, title(OptimizeTask::quickLook))},
        {"RESULT", firstRow->findChild<QLabel*>(QStringLiteral("result"))->parentWidget()},
    };
    for (const Column& column : columns) {
        SCOPED_TRACE(column.heading);
        QWidget* heading = text(page_, QString::fromLatin1(column.heading));
        ASSERT_TRUE(heading && column.cell);
        // One pixel of difference is allowed, which leaves room for rounding in the layout.
        EXPECT_NEAR(left(heading), left(column.cell), 1);
    }
}

}  // namespace
