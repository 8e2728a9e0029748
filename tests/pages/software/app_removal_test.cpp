/*
 * Runs loading, review and removal of software against a temporary home and system root. A test
 * writes bundles, data or scripts, loads the lists, starts an action and, where that starts a job,
 * waits until the workspace is idle; then it compares the status line, the files, the Trash and
 * the log. HomebrewRemovalTest adds a scripted brew, and QuitFlowTest adds an app that is running.
 * Lists must be loaded before app() is asked for a record, and results of a job may be read only
 * after the wait.
 */
#include "tests/pages/software/software_fixture.h"

#include "services/system_command.h"
#include "tests/support/fixture_tree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

using softwaretest::SoftwareTest;

class AppRemovalTest : public SoftwareTest {
protected:
    // Foo in ~/Applications with a cache (rebuildable) and app support (the user's data).
    void writeFoo() {
        writeApp(home.file(QStringLiteral("Applications")), QStringLiteral("Foo"), QStringLiteral("com.example.foo"));
        writeHomeFile(QStringLiteral("Library/Caches/com.example.foo/c"));
        writeHomeFile(QStringLiteral("Library/Application Support/Foo/s"));
    }

    // Opens the review and waits for its entries; clearOnly selects clearing data instead of
    // removing the app. If no review appears, the failure is recorded and an empty review is
    // returned, so the caller goes on without reading an empty optional.
    AppReview review(const QString& name, bool clearOnly) {
        actions().reviewApp(app(name), clearOnly);
        EXPECT_TRUE(waitUntilIdle());
        EXPECT_TRUE(workspace().appReview().has_value());
        return workspace().appReview().value_or(AppReview{});
    }

    // Keeps the order of the entries. Callers use value(0) on the result, which gives a default
    // entry instead of failing when the group is empty.
    static QList<DiskEntry> group(const QList<DiskEntry>& entries, const QString& name) {
        QList<DiskEntry> chosen;
        for (const DiskEntry& entry : entries) {
            if (entry.group == name) chosen.append(entry);
        }
        return chosen;
    }
};

TEST_F(AppRemovalTest, LoadListsAppsAndMeasuresTheirFootprints) {
    writeFoo();
    writeApp(system(QStringLiteral("/System/Applications")), QStringLiteral("Calculator"), QStringLiteral("com.example.calc"));
    loadAndMeasure();
    Workspace& ws = workspace();
    ASSERT_EQ(ws.applications().size(), 2);
    const AppRecord foo = app(QStringLiteral("Foo"));
    ASSERT_TRUE(ws.appFootprints().contains(foo.url));
    EXPECT_GT(ws.appFootprints()[foo.url].bundle, 0);
    EXPECT_GE(ws.appFootprints()[foo.url].data, 20000);
    // System apps are never measured.
    EXPECT_FALSE(ws.appFootprints().contains(app(QStringLiteral("Calculator")).url));
    EXPECT_FALSE(ws.busy());

    // A reload keeps the sizes of apps still there and drops the others.
    ws.appFootprints.mutate([](QHash<QString, AppFootprint>& sizes) { sizes.insert(QStringLiteral("/gone.app"), {}); });
    loadAndMeasure();
    EXPECT_FALSE(ws.appFootprints().contains(QStringLiteral("/gone.app")));
    EXPECT_TRUE(ws.appFootprints().contains(foo.url));
}

TEST_F(AppRemovalTest, FullRemovalTrashesBundleAndChosenDataAndLogsOneLine) {
    writeFoo();
    loadAndMeasure();
    const AppReview shown = review(QStringLiteral("Foo"), false);
    // The review lists the data only, not the bundle: one cache and one app support folder. The
    // cache can be rebuilt and starts selected, the user's own data does not.
    ASSERT_EQ(shown.entries.size(), 2);
    EXPECT_EQ(group(shown.entries, QStringLiteral("Cache")).value(0).preselected, true);
    EXPECT_EQ(group(shown.entries, QStringLiteral("App support")).value(0).preselected, false);

    // Passing all entries stands for a user who also ticked the app support folder. The bundle is
    // added to them, which gives the 3 items of the status line. The last argument says that this
    // is not a mere clearing of data.
    actions().removeFromReview(shown.app, shown.entries, false);
    // The review closes at once, while the job may still be running, so this is checked before the
    // wait.
    EXPECT_FALSE(workspace().appReview().has_value());
    ASSERT_TRUE(waitUntilIdle());

    EXPECT_EQ(workspace().statusLine(), QStringLiteral("3 items moved to Trash."));
    EXPECT_TRUE(workspace().applications().isEmpty());
    for (const QString& name : {QStringLiteral("Foo.app"), QStringLiteral("com.example.foo"), QStringLiteral("Foo")}) {
        EXPECT_TRUE(QFileInfo::exists(trashed(name))) << name.toStdString();
        EXPECT_TRUE(hasTrashInfo(name)) << name.toStdString();
    }
    const QStringList lines = logLines();
    // Three items moved in one removal make one log line, not three. The pattern is anchored at
    // both ends, so nothing may stand before the time stamp or after the counts.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral(
                    R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[uninstall run=[0-9a-f]{8}\] REMOVED Foo \(3 items, 0 failures\)$)"))
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
}

TEST_F(AppRemovalTest, NothingIsLoggedWhileTheLogIsOff) {
    writeFoo();
    loadAndMeasure();
    qputenv("TI_NO_OPLOG", "1");
    // performRemoval() is called directly, past the review. With no data chosen the bundle is the
    // single item, although Foo has a cache and app support.
    actions().performRemoval(app(QStringLiteral("Foo")), SoftwareActions::bundleEntry(app(QStringLiteral("Foo"))), {});
    ASSERT_TRUE(waitUntilIdle());
    // The setting belongs to the whole process and would reach later tests, so it is put back, but
    // only after the job that must not log has ended.
    qputenv("TI_NO_OPLOG", "");
    EXPECT_EQ(workspace().statusLine(), QStringLiteral("1 item moved to Trash."));
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(AppRemovalTest, ClearingDataKeepsTheAppAndIsConfirmedFirst) {
    writeFoo();
    loadAndMeasure();
    const AppReview shown = review(QStringLiteral("Foo"), true);
    // Only the cache is handed over. Clearing data stops at a question first, unlike the full
    // removal from a review, which went ahead without one; nothing has moved until confirm()
    // answers it.
    actions().removeFromReview(shown.app, group(shown.entries, QStringLiteral("Cache")), true);
    ASSERT_TRUE(workspace().pending().has_value());
    EXPECT_EQ(workspace().pending()->title, QStringLiteral("Clear data for Foo?"));
    EXPECT_EQ(workspace().pending()->actionTitle, QStringLiteral("Remove Data"));
    confirm();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(workspace().statusLine(), QStringLiteral("1 item moved to Trash."));
    EXPECT_TRUE(QFileInfo::exists(trashed(QStringLiteral("com.example.foo"))));
    // The bundle and the app support folder were not chosen and must still be where they were, and
    // the app stays in the list.
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("Applications/Foo.app"))));
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("Library/Application Support/Foo/s"))));
    EXPECT_EQ(workspace().applications().size(), 1);
    EXPECT_TRUE(logLines().isEmpty());  // clearing data is not logged
}

TEST_F(AppRemovalTest, ClearingDataOfAnAppThatChangedSinceTheListIsRefused) {
    writeFoo();
    loadAndMeasure();
    const AppReview shown = review(QStringLiteral("Foo"), true);
    // The bundle is replaced by another folder of the same name (the old one
    // kept elsewhere, so the new one cannot reuse its inode).
    ASSERT_TRUE(QDir().rename(home.file(QStringLiteral("Applications/Foo.app")), home.file(QStringLiteral("Foo-old.app"))));
    writeApp(home.file(QStringLiteral("Applications")), QStringLiteral("Foo"), QStringLiteral("com.example.foo"));
    // shown.app still describes the folder that was moved away. Path, name and identifier of the
    // new one are the same, so only the recorded identity can reveal the change.
    actions().clearAppData(shown.app, shown.entries);
    confirm();
    ASSERT_TRUE(waitUntilIdle());
    // The question was asked and confirmed as usual; the refusal comes from the job, which
    // compares the app again before it moves anything.
    EXPECT_EQ(workspace().statusLine(),
              QStringLiteral("0 items moved to Trash.\nThis app is running, has changed, or shares these files with another copy."));
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("Library/Caches/com.example.foo/c"))));
}

TEST_F(AppRemovalTest, SharedIdentifierNeverAsksToQuitAndMovesOnlyTheBundle) {
    // Two apps with different names and places share one identifier, so the cache below cannot be
    // attributed to either of them alone.
    writeApp(home.file(QStringLiteral("Applications")), QStringLiteral("Twin"), QStringLiteral("com.example.twin"));
    writeApp(system(QStringLiteral("/Applications")), QStringLiteral("Twin Copy"), QStringLiteral("com.example.twin"));
    writeHomeFile(QStringLiteral("Library/Caches/com.example.twin/c"));
    loadAndMeasure();
    const AppReview shown = review(QStringLiteral("Twin"), false);
    // Data shared with another copy is not even offered, which leaves the bundle as the only thing
    // to move.
    EXPECT_TRUE(shown.entries.isEmpty());
    actions().removeApp(shown.app, SoftwareActions::bundleEntry(shown.app), shown.entries);
    // Checked right after removeApp() returns, because a question about quitting would already be
    // pending here.
    EXPECT_FALSE(workspace().pending().has_value());
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(workspace().statusLine(), QStringLiteral("1 item moved to Trash."));
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("Library/Caches/com.example.twin/c"))));
}

TEST_F(AppRemovalTest, DataIsKeptWhenAnotherCopyAppearedBeforeTheRemoval) {
    writeFoo();
    loadAndMeasure();
    const AppReview shown = review(QStringLiteral("Foo"), false);
    // The second copy is written after the review, so shown.entries still lists data that looked
    // unshared at that time. The removal has to look at the installed copies again instead of
    // relying on the review.
    writeApp(system(QStringLiteral("/Applications")), QStringLiteral("Foo Copy"), QStringLiteral("com.example.foo"));
    actions().performRemoval(shown.app, SoftwareActions::bundleEntry(shown.app), shown.entries);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(workspace().statusLine(),
              QStringLiteral("1 item moved to Trash.\nKept app data because another installed copy uses it."));
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("Library/Caches/com.example.foo/c"))));
    ASSERT_EQ(logLines().size(), 1);
    // The bundle counts as one moved item and the kept data as one failure, and a single failure
    // is enough for the line to say FAILED although the app itself is gone.
    EXPECT_TRUE(logLines()[0].endsWith(QStringLiteral("FAILED Foo (1 items, 1 failures)")));
}

class HomebrewRemovalTest : public AppRemovalTest {
protected:
    // A fake brew in the system root that records its calls and answers
    // `uninstall --cask bar` by deleting Bar.app (or not, when told to keep it).
    void writeBrew(bool deletesBundle, int status = 0) {
        // Set here and read by recordedCalls(), so the script has to be written before calls are
        // looked up.
        calls = home.root() + QStringLiteral("/brew-calls");
        // Recording comes before any branch, so commands that the script answers with an error are
        // noted too. The arguments end up on one line separated by spaces, as in "uninstall --cask
        // bar".
        QByteArray body = "echo \"$@\" >> '" + QFile::encodeName(calls) + "'\n";
        // This test has to stand before the general uninstall branch, which would otherwise answer
        // the cask command as well and leave the bundle in place.
        body += "if [ \"$1\" = uninstall ] && [ \"$2\" = --cask ]; then\n";
        if (deletesBundle) body += "  rm -rf '" + QFile::encodeName(system(QStringLiteral("/Applications/Bar.app"))) + "'\n";
        body += "  echo 'Uninstalling Cask bar'\n  exit " + QByteArray::number(status) + "\nfi\n";
        // The third argument is the name, because the command is "uninstall --formula wget"; its
        // echo becomes the status line after a formula is removed.
        body += "if [ \"$1\" = uninstall ]; then echo \"Uninstalling $3... (1 file)\"; exit 0; fi\n";
        // The list is a fixed answer: it names jq and wget even after wget has been uninstalled.
        // The two versions of wget stand on one line.
        body += "if [ \"$1\" = list ]; then printf 'jq 1.7\\nwget 1.21 1.24\\n'; exit 0; fi\n";
        // Connects the cask token with the file name of its app, which is how a bundle is
        // recognised as installed by Homebrew.
        body += "if [ \"$1\" = info ]; then echo '{\"casks\":[{\"token\":\"bar\",\"artifacts\":[{\"app\":[\"Bar.app\"]}]}]}'; exit 0; fi\n";
        body += "exit 1\n";
        writeScript(system(QStringLiteral("/usr/local/bin/brew")), body);
    }
    QStringList recordedCalls() const {
        QFile file(calls);
        // The file appears with the first call, so a brew that was never started gives an empty
        // list rather than an error.
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    QString calls;
};

TEST_F(HomebrewRemovalTest, ACaskAppIsUninstalledByHomebrewNotTrashed) {
    writeBrew(true);
    writeApp(system(QStringLiteral("/Applications")), QStringLiteral("Bar"), QStringLiteral("com.example.bar"));
    loadAndMeasure();
    // The map is keyed by the file name of the bundle and gives the token that the uninstall
    // command needs.
    EXPECT_EQ(workspace().caskTokens().value(QStringLiteral("Bar.app")), QStringLiteral("bar"));
    const AppRecord bar = app(QStringLiteral("Bar"));
    actions().removeApp(bar, SoftwareActions::bundleEntry(bar), {});
    ASSERT_TRUE(waitUntilIdle());
    // The status line counts the bundle as an item like any other. The next checks show the
    // difference: it has left its folder without arriving in the Trash, because the script deleted
    // it.
    EXPECT_EQ(workspace().statusLine(), QStringLiteral("1 item moved to Trash."));
    EXPECT_FALSE(QFileInfo::exists(system(QStringLiteral("/Applications/Bar.app"))));
    EXPECT_FALSE(QFileInfo::exists(trashed(QStringLiteral("Bar.app"))));
    EXPECT_TRUE(recordedCalls().contains(QStringLiteral("uninstall --cask bar")));
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines()[0].endsWith(QStringLiteral("REMOVED Bar (1 items, 0 failures)")));
}

TEST_F(HomebrewRemovalTest, AnUninstallThatLeavesTheBundleFailsEvenWithStatusZero) {
    // The script reports success with status 0 but leaves Bar.app in place. Success is therefore
    // judged by whether the bundle is gone, and the output of the command serves as the reason in
    // the message.
    writeBrew(false);
    writeApp(system(QStringLiteral("/Applications")), QStringLiteral("Bar"), QStringLiteral("com.example.bar"));
    loadAndMeasure();
    const AppRecord bar = app(QStringLiteral("Bar"));
    actions().performRemoval(bar, SoftwareActions::bundleEntry(bar), {});
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(workspace().statusLine(),
              QStringLiteral("0 items moved to Trash.\nHomebrew could not uninstall bar: Uninstalling Cask bar"));
    EXPECT_EQ(workspace().applications().size(), 1);
    // No item was moved, so the count is 0 items and 1 failure, and the app remains in the list
    // above.
    EXPECT_TRUE(logLines().value(0).endsWith(QStringLiteral("FAILED Bar (0 items, 1 failures)")));
}

TEST_F(HomebrewRemovalTest, TheSameAppOutsideApplicationsGoesToTheTrash) {
    writeBrew(true);
    // The token is found by file name alone and would match this bundle too, so its place has to
    // decide. Running the cask uninstall here would act on /Applications/Bar.app, a different
    // path, and leave this one behind.
    writeApp(home.file(QStringLiteral("Applications")), QStringLiteral("Bar"), QStringLiteral("com.example.bar"));
    loadAndMeasure();
    const AppRecord bar = app(QStringLiteral("Bar"));
    actions().performRemoval(bar, SoftwareActions::bundleEntry(bar), {});
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(QFileInfo::exists(trashed(QStringLiteral("Bar.app"))));
    EXPECT_FALSE(recordedCalls().join(u'\n').contains(QStringLiteral("uninstall --cask")));
}

TEST_F(HomebrewRemovalTest, FormulaUninstallRemovesEveryRowOfThatName) {
    writeBrew(true);
    loadAndMeasure();
    ASSERT_EQ(workspace().commandLineTools().size(), 2);
    // Index 1 is wget, the second line of the scripted list; the title of the question confirms
    // it.
    actions().reviewTool(workspace().commandLineTools()[1]);
    ASSERT_TRUE(workspace().pending().has_value());
    EXPECT_EQ(workspace().pending()->title, QStringLiteral("Uninstall wget?"));
    confirm();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(workspace().statusLine(), QStringLiteral("Uninstalling wget... (1 file)"));
    // The script would still list wget, so a single remaining row shows that the rows of that name
    // were taken out of the workspace and not read again from brew.
    ASSERT_EQ(workspace().commandLineTools().size(), 1);
    EXPECT_EQ(workspace().commandLineTools()[0].name, QStringLiteral("jq"));
    EXPECT_TRUE(recordedCalls().contains(QStringLiteral("uninstall --formula wget")));
    // Uninstalling a formula is not written to the removal log, unlike the removal of an app.
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(HomebrewRemovalTest, UpdateCheckWithAndWithoutHomebrew) {
    // No brew exists in the system root yet, so the answer is there as soon as the call returns
    // and no wait is needed.
    actions().checkPackages();
    EXPECT_EQ(workspace().statusLine(), QStringLiteral("Homebrew was not found in /opt/homebrew/bin or /usr/local/bin."));
    EXPECT_FALSE(workspace().packageUpdates().has_value());

    // This script ignores its arguments and prints the same JSON for any command, which is enough
    // because only the update check runs here.
    writeScript(system(QStringLiteral("/usr/local/bin/brew")),
                "echo '{\"formulae\":[{\"name\":\"jq\",\"installed_versions\":[\"1.6\"],\"current_version\":\"1.7\","
                "\"pinned\":false}],\"casks\":[]}'\n");
    actions().checkPackages();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(workspace().packageUpdates().has_value());
    EXPECT_EQ(workspace().packageUpdates()->formulae.value(0).name, QStringLiteral("jq"));

    // A failed check keeps the earlier result.
    writeScript(system(QStringLiteral("/usr/local/bin/brew")), "echo 'Error: no network'\nexit 1\n");
    actions().checkPackages();
    ASSERT_TRUE(waitUntilIdle());
    // The output of the failed command becomes the status line, so the user sees Homebrew's own
    // reason.
    EXPECT_EQ(workspace().statusLine(), QStringLiteral("Error: no network"));
    EXPECT_TRUE(workspace().packageUpdates().has_value());
}

class QuitFlowTest : public AppRemovalTest {
protected:
    // Run.app whose executable is a copy of sleep, started and running.
    // Asking an app to quit signals every instance of its identifier that the
    // user runs, so the identifier names this test process: a test running
    // beside it must never end its copy.
    void startRun() {
        // The ASSERT checks below return from this function only, so after a failed start the
        // calling test still runs on. writeApp() returns the path of the bundle.
        const QString bundle = writeApp(home.file(QStringLiteral("Applications")), QStringLiteral("Run"), runId);
        const QString executable = bundle + QStringLiteral("/Contents/MacOS/Run");
        // QFile::copy() does not create folders, so the one for the executable has to exist first.
        // The program lies inside the bundle so that the process can be matched to the app.
        QDir().mkpath(QFileInfo(executable).path());
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), executable));
        // The bit for running the file is added to the permissions it already has, so start()
        // works whatever the copy brought along.
        QFile::setPermissions(executable, QFile::permissions(executable) | QFileDevice::ExeOwner);
        // One minute is far longer than the waits below and still ends the process if nothing else
        // does.
        running.start(executable, {QStringLiteral("60")});
        ASSERT_TRUE(running.waitForStarted());
    }
    // A QProcess must not be destroyed while its program runs, and kill() alone does not wait for
    // the end. If the app has already quit, both calls do nothing.
    ~QuitFlowTest() override {
        running.kill();
        running.waitForFinished();
    }
    const QString runId = QStringLiteral("com.example.run%1").arg(QCoreApplication::applicationPid());
    QProcess running;
};

TEST_F(QuitFlowTest, ARunningAppIsAskedToQuitThenRemoved) {
    startRun();
    loadAndMeasure();
    EXPECT_TRUE(workspace().activeApps().contains(runId));
    const AppRecord run = app(QStringLiteral("Run"));
    // Because the app is running, removeApp() does not start a job but asks first; the signal is
    // sent only after confirm().
    actions().removeApp(run, SoftwareActions::bundleEntry(run), {});
    ASSERT_TRUE(workspace().pending().has_value());
    EXPECT_EQ(workspace().pending()->title, QStringLiteral("Quit and remove Run?"));
    EXPECT_EQ(workspace().pending()->message, QStringLiteral("Run is running. Save your work before it quits."));
    confirm();
    // sleep ends at once on SIGTERM, so the wait may already be over here.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !actions().waitingForQuit(); }, 7000));
    // The wait for the app to quit and the removal that follows are two phases. The first ends
    // when waitingForQuit() turns false, the second when the job is done.
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(running.state(), QProcess::NotRunning);
    EXPECT_EQ(workspace().statusLine(), QStringLiteral("1 item moved to Trash."));
    EXPECT_TRUE(QFileInfo::exists(trashed(QStringLiteral("Run.app"))));
}

TEST_F(QuitFlowTest, AnAppThatDoesNotQuitWithinFiveSecondsIsKept) {
    writeApp(home.file(QStringLiteral("Applications")), QStringLiteral("Stay"), QStringLiteral("com.example.stay"));
    loadAndMeasure();
    // One instance that takes the signal and never ends.
    int signalled = 0;
    int checks = 0;
    // The three hooks replace the list of running apps, the signal and the question whether an app
    // has ended, so no process of the machine is touched and 4242 need not exist.
    platform::testing::setRunningApplications([] {
        return std::vector<platform::RunningApplication>{{4242, QStringLiteral("com.example.stay"), QStringLiteral("Stay"), 7}};
    });
    // The comma counts the call and then returns true: the request is taken as delivered. The hook
    // below counts too but returns false, so the app never seems to end.
    platform::testing::setTerminate([&signalled](const platform::RunningApplication&) { return ++signalled, true; });
    platform::testing::setIsTerminated([&checks](const platform::RunningApplication&) { return ++checks, false; });
    const AppRecord stay = app(QStringLiteral("Stay"));
    actions().removeApp(stay, SoftwareActions::bundleEntry(stay), {});
    confirm();
    // The app is asked once; the checks that follow only look whether it has ended and do not
    // repeat the signal.
    EXPECT_EQ(signalled, 1);
    EXPECT_TRUE(actions().waitingForQuit());
    EXPECT_FALSE(workspace().busy());  // the wait holds no job
    // The limit lies above the five seconds the app is given, so that the program's own timeout
    // ends the wait and not this one.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !actions().waitingForQuit(); }, 8000));
    // The hooks hold references to signalled and checks, which end with this test, and they apply
    // to the whole process, so they are removed here.
    platform::testing::setRunningApplications({});
    platform::testing::setTerminate({});
    platform::testing::setIsTerminated({});
    // An app that never ends is checked once more than the constant says before the wait is given
    // up.
    EXPECT_EQ(checks, SoftwareActions::kQuitChecks + 1);
    EXPECT_EQ(workspace().statusLine(), QStringLiteral("Stay did not quit. Quit it and try again."));
    EXPECT_FALSE(workspace().busy());
    // Giving up leaves everything as it was: the bundle stays in place, no job is running and the
    // log has no line, not even a failed one.
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("Applications/Stay.app"))));
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(QuitFlowTest, DataOfARunningAppIsNotClearedBeforeItQuits) {
    startRun();
    writeHomeFile(QStringLiteral("Library/Caches/") + runId + QStringLiteral("/c"));
    loadAndMeasure();
    const AppReview shown = review(QStringLiteral("Run"), true);
    // Clearing is refused on the spot: no question is put and the status line is set when the call
    // returns. Removing a running app, by contrast, offers to quit it first.
    actions().clearAppData(shown.app, shown.entries);
    EXPECT_FALSE(workspace().pending().has_value());
    EXPECT_EQ(workspace().statusLine(), QStringLiteral("Quit Run before clearing its data."));
}

}  // namespace
