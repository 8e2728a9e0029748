// velmoret-shell-gallery --out DIR
//
// Renders the main window, with the application's own views (appViews()),
// offscreen at 1200 x 772, in the light and the dark
// appearance, on each page the shell builds (and a placeholder page), the
// Clean page before, during and after a scan with its confirmation, the
// software pages with six apps and three formulae or seven launch items,
// the app review sheet,
// its History sheet and confirmation alert, the live pages with the Doctor
// sheet and the menu-bar panel, the Optimize page after a run (the Clean
// review and the Apps list also at 1000 x 700), to DIR/NAME-light.png and
// DIR/NAME-dark.png. It fails when a widget of the window was shown before
// it had a parent.
// Settings and the operations log come from a fixture home in a temporary
// folder, the live readings from a fixture machine (16 GB of memory, a disk
// 91 % full, a charging battery, 40 processes, two zombie parents); the
// user's own are never read.

#include "app/app_views.h"
#include "clean/review/clean_actions.h"
#include "tests/tools/shell_gallery/analyze_scenes.h"
#include "design/appearance.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_style.h"
#include "design/system_scheme.h"
#include "services/device_tools.h"
#include "services/monitor.h"
#include "services/operation_log.h"
#include "tests/tools/shell_gallery/clean_review_scenes.h"
#include "tests/tools/shell_gallery/optimize_scenes.h"
#include "tests/tools/shell_gallery/startup_scenes.h"
#include "tests/tools/shell_gallery/updates_scenes.h"
#include "workspace/page_catalog.h"
#include "workspace/user_defaults.h"
#include "workspace/workspace_state.h"
#include "workspace/workspace_window.h"
#include "design/window_scheme.h"
#include "platform/power_assertion.h"
#include "tests/pages/status/status_fixture.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <sys/stat.h>

namespace {

// One picture to take. arrange runs once per appearance, after the window is shown. The members
// are filled by position, so a scene that only changes windowSize has to spell out those before
// it. panel is looked at before dialog, and closeUp applies to the window alone.
struct Scene {
    QString name;
    std::function<void(Workspace&)> arrange;
    // Grabs a dialog the scene opened instead of the window.
    bool dialog = false;
    // Grabs only this part of the window, enlarged four times.
    QRect closeUp = {};
    // Fixture readings the monitor publishes before the scene is arranged;
    // with none, the monitor is still waiting for its first.
    int samples = 2;
    // Grabs the menu-bar panel's content instead of the window.
    bool panel = false;
    // The window's size when not the standard one.
    QSize windowSize = {};
};

// Returns false when the file can't be written, so that the caller can note it and go on with the
// other scenes.
bool save(QWidget* widget, const QString& folder, const QString& name, const QRect& closeUp = {}) {
    // Lets pending layout and style changes take effect before the grab.
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    QPixmap picture = widget->grab();
    // The default rectangle is invalid and means the whole widget. A close-up of 300 x 52 becomes
    // 1200 x 208; scaled() doesn't smooth by default, so single pixels stay visible as blocks.
    if (closeUp.isValid()) picture = picture.copy(closeUp).scaled(closeUp.size() * 4);
    if (!picture.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// A widget shown before it had a parent was a window of its own for a
// moment, one that flashes up on a desktop. The window must hold none.
bool noFormerWindows(QWidget* window, const QString& scene) {
    bool none = true;
    // The search goes through all levels below the window, and the loop doesn't stop at the first
    // hit, so one run names all offenders.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!Kestrin::shownBeforeItHadAParent(widget)) continue;
        std::fprintf(stderr, "%s: %s \"%s\" was shown before it had a parent\n", qPrintable(scene),
                     widget->metaObject()->className(), qPrintable(widget->objectName()));
        none = false;
    }
    return none;
}

// Must run after HOME points to the fixture, because both the log's path and the paths inside it
// come from there. If the file can't be opened, the gallery goes on without a log.
void writeLog() {
    const QString path = OperationLog::url();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    const QString home = QDir::homePath();
    // The times and the run id are fixed, so the History sheet looks the same on each run. One
    // arg() call fills all three places of %1.
    file.write(QStringLiteral("# ========== clean session started at 2026-03-02 10:14:05 run=3fa91c07 ==========\n"
                              "[2026-03-02 10:14:06] [clean run=3fa91c07] REMOVED %1/.cache/pip (1.2 GB)\n"
                              "[2026-03-02 10:14:06] [clean run=3fa91c07] TRASHED %1/Downloads/setup.dmg (84 MB)\n"
                              "[2026-03-02 10:14:07] [clean run=3fa91c07] SKIPPED %1/.npm (in use)\n"
                              "# ========== clean session ended at 2026-03-02 10:14:07 run=3fa91c07, 3 items, 1.28 GB "
                              "==========\n")
                   .arg(home)
                   .toUtf8());
}

// A report over all eight groups, with an item held by a running app and a
// partly measured one, and what a scan would select.
void showCleanReport(Workspace& ws) {
    const QString home = QDir::homePath();
    // Describes an item without making it on disk. The size doubles as the inode number, which
    // keeps the identities distinct as long as no two items have the same size.
    const auto item = [&home](const QString& relative, const QString& title, CleanGroup group, CleanSafety safety,
                              std::int64_t bytes) {
        CleanCandidate candidate;
        candidate.rule.url = home + u'/' + relative;
        candidate.rule.title = title;
        candidate.rule.group = group;
        candidate.rule.safety = safety;
        candidate.bytes = bytes;
        candidate.identity = FileIdentity{1, static_cast<std::uint64_t>(bytes), S_IFDIR};
        return candidate;
    };
    CleanReport report;
    // Listed from the largest to the smallest; the two changes after the list rely on this order.
    report.candidates = {
        item(QStringLiteral("Parallels/win.pvm"), QStringLiteral("Parallels virtual machines"), CleanGroup::managed,
             CleanSafety::managed, 64'000'000'000),
        item(QStringLiteral("Library/Developer/Xcode/DerivedData"), QStringLiteral("Xcode DerivedData"),
             CleanGroup::developer, CleanSafety::safe, 8'420'000'000),
        item(QStringLiteral("Library/Caches/com.google.Chrome"), QStringLiteral("Google Chrome"), CleanGroup::app,
             CleanSafety::safe, 1'530'000'000),
        item(QStringLiteral(".local/share/Trash/files"), QStringLiteral("Trash"), CleanGroup::trash,
             CleanSafety::review, 912'000'000),
        item(QStringLiteral("Downloads/setup.dmg"), QStringLiteral("setup.dmg"), CleanGroup::installers,
             CleanSafety::review, 640'000'000),
        item(QStringLiteral("Library/Application Support/com.old.App"), QStringLiteral("Old App"),
             CleanGroup::leftovers, CleanSafety::review, 210'000'000),
        item(QStringLiteral("Library/Caches/com.openai.chat"), QStringLiteral("ChatGPT"), CleanGroup::ai,
             CleanSafety::safe, 180'000'000),
        item(QStringLiteral("Library/Logs/DiagnosticReports"), QStringLiteral("Crash reports"), CleanGroup::system,
             CleanSafety::safe, 3'200'000),
    };
    // Index 2 is Google Chrome and index 3 the Trash. Both are changed before the preselection is
    // worked out, so that it is based on the finished report.
    report.candidates[2].owner = CleanActiveApp{QStringLiteral("com.google.Chrome"), QStringLiteral("Google Chrome")};
    report.candidates[3].partial = true;
    ws.cleanReport.set(report);
    ws.selected.set(CleanActions::preselection(CleanActions::cleanCandidates(ws, report)));
}

// Six applications, one running and one still being measured, and three
// Homebrew formulae, set straight into the state: the fixture home is
// empty, so the list is marked loaded and never read from it.
void softwareFixture(Workspace& ws) {
    // An empty footprint stands for an app that is still being measured, here Tally.
    struct Fixture {
        const char* name;
        const char* id;
        const char* version;
        std::optional<AppFootprint> footprint;
        int addedDaysAgo;
    };
    const Fixture fixtures[] = {
        {"Nimbus Notes", "com.example.nimbus", "4.2.1", AppFootprint{612000000, 1840000000, false}, 420},
        {"Pixel Forge", "com.example.pixelforge", "2024.3", AppFootprint{2310000000, 96000000, true}, 35},
        {"Quill & Ink", "com.example.quill", "1.9", AppFootprint{84200000, 0, false}, 900},
        {"Sonar", "com.example.sonar", "0.14", AppFootprint{23100000, 512000, false}, 3},
        {"Tally", "com.example.tally", "7.0", std::nullopt, 12},
        {"Waypoint", "com.example.waypoint", "3.3", AppFootprint{151000000, 7300000, false}, 200},
    };
    QList<AppRecord> apps;
    QHash<QString, AppFootprint> footprints;
    // Gives each app an identity of its own, from 100 upwards, though no such bundle exists.
    std::uint64_t inode = 100;
    for (const Fixture& fixture : fixtures) {
        AppRecord app;
        app.name = QString::fromUtf8(fixture.name);
        app.url = QStringLiteral("/Applications/") + app.name + QStringLiteral(".app");
        app.bundleID = QString::fromLatin1(fixture.id);
        app.version = QString::fromLatin1(fixture.version);
        app.location = QStringLiteral("Applications");
        app.identity = FileIdentity{1, inode++, S_IFDIR};
        // Counted back from now, so an app's age stays the same whenever the gallery runs, while
        // its date moves.
        app.installed = QDateTime::currentDateTime().addDays(-fixture.addedDaysAgo);
        // Footprints are kept by the app's path. An app without one gets no key at all, rather
        // than a size of zero.
        if (fixture.footprint) footprints.insert(app.url, *fixture.footprint);
        apps.append(app);
    }
    ws.loadedApplications.set(true);
    ws.applications.set(apps);
    ws.appFootprints.set(footprints);
    // Has to match the bundle ID of a fixture above; this is what makes Sonar the running app.
    ws.activeApps.set({QStringLiteral("com.example.sonar")});
    ws.commandLineTools.set({{QStringLiteral("jq"), {QStringLiteral("1.7.1")}},
                             {QStringLiteral("python@3.12"), {QStringLiteral("3.12.1"), QStringLiteral("3.12.4")}},
                             {QStringLiteral("wget"), {QStringLiteral("1.24.5")}}});
    ws.showingCommandLineTools.set(true);
}

// The review of Nimbus Notes with its cache (rebuildable) and its data.
void reviewFixture(Workspace& ws, bool clearOnly) {
    // The app under review is taken from this list, so the list must be set first.
    softwareFixture(ws);
    ws.navigate(Page::apps);
    // The first fixture is Nimbus Notes, and the paths below are written for it; another app at
    // the front would get the wrong files.
    const AppRecord app = ws.applications().first();
    const QString library = QDir::homePath() + QStringLiteral("/Library/");
    // These entries have no identity and nothing lies behind them on disk; the sheet only has to
    // show them.
    const auto entry = [&](const QString& relative, const QString& group, std::int64_t bytes, bool preselected) {
        DiskEntry data;
        data.url = library + relative;
        data.name = Storage::lastPathComponent(data.url);
        data.group = group;
        data.bytes = bytes;
        data.isDirectory = true;
        data.preselected = preselected;
        return data;
    };
    // Only the cache comes preselected. clearOnly is passed through and is all that differs
    // between the app-review and app-review-clear scenes.
    ws.appReview.set(AppReview{app,
                               {entry(QStringLiteral("Caches/com.example.nimbus"), QStringLiteral("Cache"), 245000000, true),
                                entry(QStringLiteral("Application Support/Nimbus Notes"), QStringLiteral("App support"),
                                      1210000000, false),
                                entry(QStringLiteral("Preferences/com.example.nimbus.plist"), QStringLiteral("Preferences"),
                                      8192, false)},
                               clearOnly});
}

}  // namespace

int main(int argc, char** argv) {
    // QApplication picks its platform plugin when it is constructed, so this has to come first. A
    // platform already set in the environment is kept, which allows a run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application, so the folder is deleted only after everything that uses it
    // is gone.
    QTemporaryDir fixture;
    if (!fixture.isValid()) return 1;
    const QString home = fixture.path() + QStringLiteral("/home");
    QDir().mkpath(home);
    // QDir::homePath() follows HOME on Unix. Set any later, a path read before this would point
    // into the user's own home, and the scenes write files there.
    qputenv("HOME", home.toUtf8());
    qputenv("TI_NO_OPLOG", "");

    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders the main window's shell to PNG files."));
    parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The folder to write the PNG files to."),
                                 QStringLiteral("DIR"));
    parser.addOption(out);
    // Handles --help and unknown options itself and ends the program, so only a missing --out is
    // left to check.
    parser.process(app);
    if (!parser.isSet(out)) {
        std::fprintf(stderr, "usage: velmoret-shell-gallery --out DIR\n");
        return 2;
    }
    const QString folder = parser.value(out);
    // Makes missing parent folders too, and does no harm when the folder is already there.
    QDir().mkpath(folder);

    // Moves the settings into the fixture before the first workspace is made.
    UserDefaultsTesting::setFolder(fixture.path() + QStringLiteral("/config"));
    // The reader answers with no scheme, so the desktop's light or dark setting isn't consulted
    // and each picture follows the appearance chosen in the loop.
    Kestrin::SystemScheme::instance().setReader([] { return std::optional<Kestrin::Scheme>(); });
    Kestrin::registerFonts();
    Kestrin::installStyle();
    // The log must be there before the history scene loads it; it is written once and serves all
    // scenes.
    writeLog();

    // The list only stores what to do: the functions run later, once for each appearance, on a new
    // workspace each time. They must therefore set all they need and not count on an earlier
    // scene.
    const std::vector<Scene> scenes{
        {QStringLiteral("clean-landing"), [](Workspace&) {}},
        {QStringLiteral("clean-scanning"), [](Workspace& ws) { ws.cleanScanning.set(true); }},
        {QStringLiteral("clean-result"), showCleanReport},
        {QStringLiteral("clean-confirmation"),
         [](Workspace& ws) {
             showCleanReport(ws);
             // Collects the selected candidates in report order, because confirmClean() takes the
             // candidates themselves while the selection holds only paths.
             QList<CleanCandidate> chosen;
             for (const CleanCandidate& candidate : ws.cleanReport()->candidates) {
                 if (ws.selected().contains(candidate.rule.url)) chosen.append(candidate);
             }
             CleanActions::confirmClean(ws, chosen);
         },
         true},
        {QStringLiteral("settings"),
         [](Workspace& ws) {
             // One exclusion of each form: a path, a type and a group.
             ws.setExclusions({QDir::homePath() + QStringLiteral("/Library/Caches/com.example.Editor"),
                               QStringLiteral("type:xcodeDerivedData"), QStringLiteral("group:Trash")});
             ws.navigate(Page::settings);
         }},
        {QStringLiteral("settings-empty"), [](Workspace& ws) { ws.navigate(Page::settings); }},
        // The smallest window: the page scrolls, with the design's thin scroll bar.
        {QStringLiteral("settings-scrolled"), [](Workspace& ws) { ws.navigate(Page::settings); }, false, {}, 2, false,
         QSize(880, 610)},
        {QStringLiteral("settings-combo-box"), [](Workspace& ws) { ws.navigate(Page::settings); }, false,
         QRect(990, 205, 180, 70)},
        {QStringLiteral("overview-working"),
         [](Workspace& ws) {
             ws.navigate(Page::overview);
             ws.busy.set(true);
             // Two lines, a success and a failure, so the picture shows how the status text
             // breaks.
             ws.statusLine.set(
                 QStringLiteral("3 items moved to Trash.\nreport.pdf: The item changed since it was measured."));
         }},
        {QStringLiteral("analyze-landing"), [](Workspace& ws) { ws.navigate(Page::analyze); }},
        {QStringLiteral("analyze-landing-working"),
         [](Workspace& ws) {
             ws.navigate(Page::analyze);
             ws.busy.set(true);
         }},
        {QStringLiteral("analyze-header"),
         [](Workspace& ws) {
             ws.navigate(Page::analyze);
             // An empty report is still a result, so this scene differs from analyze-landing,
             // where none is set.
             ws.analysis.set(DiskReport{});
         }},
        {QStringLiteral("analyze"), [](Workspace& ws) { AnalyzeScenes::analyze(ws, true); }},
        {QStringLiteral("analyze-list"), [](Workspace& ws) { AnalyzeScenes::analyze(ws, false); }},
        {QStringLiteral("folder-note"), [](Workspace& ws) { AnalyzeScenes::folderNote(ws); }, true},
        {QStringLiteral("ai-tools"), [](Workspace& ws) { AnalyzeScenes::aiTools(ws); }},
        {QStringLiteral("ai-tools-empty"), [](Workspace& ws) { AnalyzeScenes::aiToolsEmpty(ws); }},
        {QStringLiteral("optimize-landing"), [](Workspace& ws) { ws.navigate(Page::optimize); }},
        // Tall enough for the whole page, the restart cards included.
        {QStringLiteral("optimize"), OptimizeScenes::afterRun, false, {}, 2, false, QSize(1200, 1640)},
        {QStringLiteral("startup-software"), [](Workspace& ws) { ws.navigate(Page::startup); }},
        {QStringLiteral("startup"), StartupScenes::startup},
        {QStringLiteral("apps"),
         [](Workspace& ws) {
             softwareFixture(ws);
             ws.navigate(Page::apps);
         }},
        {QStringLiteral("apps-narrow"),
         [](Workspace& ws) {
             softwareFixture(ws);
             ws.navigate(Page::apps);
         },
         false, {}, 2, false, QSize(1000, 700)},
        {QStringLiteral("apps-empty"),
         [](Workspace& ws) {
             ws.loadedApplications.set(true);
             ws.navigate(Page::apps);
         }},
        {QStringLiteral("updates"), UpdatesScenes::updates},
        {QStringLiteral("updates-empty"), UpdatesScenes::updatesEmpty},
        {QStringLiteral("app-review"), [](Workspace& ws) { reviewFixture(ws, false); }, true},
        {QStringLiteral("app-review-clear"), [](Workspace& ws) { reviewFixture(ws, true); }, true},
        {QStringLiteral("status"), [](Workspace& ws) { ws.navigate(Page::status); }},
        {QStringLiteral("status-waiting"), [](Workspace& ws) { ws.navigate(Page::status); }, false, {}, 0},
        {QStringLiteral("overview"), [](Workspace& ws) { ws.navigate(Page::overview); }},
        {QStringLiteral("overview-waiting"), [](Workspace& ws) { ws.navigate(Page::overview); }, false, {}, 0},
        {QStringLiteral("tools"), [](Workspace& ws) { ws.navigate(Page::tools); }},
        {QStringLiteral("tools-active"),
         [](Workspace& ws) {
             ws.navigate(Page::tools);
             // The mode is given twice: to the workspace's state and to the tool that keeps the
             // machine awake.
             ws.awakeMode.set(AwakeMode::both);
             ws.tools.keepAwake(120, AwakeMode::both);
         }},
        {QStringLiteral("tools-refused"),
         [](Workspace& ws) {
             ws.navigate(Page::tools);
             // Replaces the grant installed at the start of the scene with a refusal. The hook
             // isn't tied to this workspace, which is why the loop installs the grant again before
             // each scene.
             platform::testing::setPowerAssertions({[](const QString&, const QString&) { return std::nullopt; },
                                                    [](std::uint32_t) {}});
             ws.tools.keepAwake(30, AwakeMode::display);
         }},
        {QStringLiteral("doctor"),
         [](Workspace& ws) {
             ws.navigate(Page::tools);
             ws.showingDoctor.set(true);
         },
         true},
        {QStringLiteral("menu-panel"), [](Workspace&) {}, false, {}, 2, true},
        {QStringLiteral("navigation-brand"), [](Workspace&) {}, false, QRect(0, 0, 300, 52)},
        {QStringLiteral("navigation-buttons"), [](Workspace& ws) { ws.navigate(Page::settings); }, false,
         QRect(1080, 0, 120, 52)},
        {QStringLiteral("history-sheet"), [](Workspace& ws) { ws.loadHistory(); }, true},
        {QStringLiteral("clean-review"),
         [](Workspace& ws) { CleanReviewScenes::openReview(ws, CleanReviewScenes::fullReport()); }},
        // The groups at the side, on the panel surface, and the column
        // headers over their columns in a narrower window.
        {QStringLiteral("clean-review-sidebar"),
         [](Workspace& ws) { CleanReviewScenes::openReview(ws, CleanReviewScenes::fullReport()); }, false,
         QRect(0, 77, 290, 320)},
        {QStringLiteral("clean-review-narrow"),
         [](Workspace& ws) { CleanReviewScenes::openReview(ws, CleanReviewScenes::fullReport()); }, false, {}, 2, false,
         QSize(1000, 700)},
        {QStringLiteral("clean-review-empty"), [](Workspace& ws) { CleanReviewScenes::openReview(ws, CleanReport{}); }},
        {QStringLiteral("clean-review-cleaning"),
         [](Workspace& ws) {
             CleanReviewScenes::openReview(ws, CleanReviewScenes::fullReport());
             // Makes the review look like a cleaning under way; no cleaning runs, and the outcome
             // text is fixed.
             ws.busy.set(true);
             ws.cleanOutcome.set(QStringLiteral("Cleaning 2 of 5 · pip Cache 1"));
         }},
        {QStringLiteral("clean-scan-details"),
         [](Workspace& ws) {
             CleanReviewScenes::openReview(ws, CleanReviewScenes::fullReport());
             // arrange gets only the workspace, so the window is looked up by its object name.
             // openReview() must come first, since the button to click belongs to the review.
             for (QWidget* window : QApplication::topLevelWidgets())
                 if (window->objectName() == QStringLiteral("workspace")) CleanReviewScenes::openScanDetails(window);
         },
         true},
        {QStringLiteral("confirmation-alert"),
         [](Workspace& ws) {
             // The text contains "&", "<" and ">", which would be lost or change the look if the
             // alert took it for markup. The action is empty, so accepting would do nothing.
             ws.pending.set(Review::make(QStringLiteral("Move 3 items to Trash?"),
                                         QStringLiteral("“R&D <notes>.txt” and 2 more items will be moved to Trash."),
                                         QStringLiteral("Move to Trash"), [] {}));
         },
         true},
    };

    // Collects failures instead of stopping at them, so one run reports on as many scenes as it
    // can.
    bool ok = true;
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        for (const Scene& scene : scenes) {
            // Every scene starts from fresh settings and a fresh window.
            QFile::remove(UserDefaults::fileOf(UserDefaults::standardDomain()));
            UserDefaultsTesting::setFolder(fixture.path() + QStringLiteral("/config"));
            // The order of these objects matters: the workspace uses the tools and the monitor,
            // and the window uses the workspace. Going out of scope in reverse, each is destroyed
            // before what it refers to.
            DeviceTools tools(nullptr);
            // Stay Awake is granted without a bus, unless a scene says otherwise.
            platform::testing::setPowerAssertions(
                {[](const QString&, const QString&) { return std::optional<std::uint32_t>(1); }, [](std::uint32_t) {}});
            statusfixture::Feed feed([](int n) { return statusfixture::machine(n); });
            // Held before the monitor exists, so no reading can slip through and the page keeps
            // its waiting state.
            if (scene.samples == 0) feed.hold();
            Monitor monitor(feed.sampler());
            // Stands in for the menu-bar setting. The binding below captures it by reference, so
            // it must be declared before the workspace and outlive it.
            bool menuBar = true;
            Workspace workspace(
                tools, monitor,
                Binding<bool>{[&menuBar] { return menuBar; }, [&menuBar](const bool& on) { menuBar = on; }, {}});
            // Set before the window is built, so that its widgets start in the right colours.
            workspace.appearance.set(appearance);
            WorkspaceWindow window(workspace, appViews().pages);
            if (scene.windowSize.isValid()) window.resize(scene.windowSize);
            window.show();
            // A window that never appears ends the whole run, unlike a failed scene.
            if (!QTest::qWaitForWindowExposed(&window)) return 1;
            // Readings come before the scene is arranged, so a page opened by it already has
            // values. If none arrive the run counts as failed, but the picture is still taken.
            if (scene.samples > 0 && !statusfixture::publish(monitor, scene.samples)) {
                std::fprintf(stderr, "%s: the monitor published nothing\n", qPrintable(scene.name));
                ok = false;
            }
            // The window is already visible, so pages and sheets are built while it is on screen,
            // the case in which a widget without a parent would flash up.
            scene.arrange(workspace);
            // Runs the event loop for a moment, so that queued updates and dialogs opened by the
            // scene can appear.
            QTest::qWait(50);
            // The scene "analyze" gives "analyze-light" and "analyze-dark"; scene names must be
            // unique, or a later picture overwrites an earlier one.
            const QString name = scene.name + u'-' + rawValue(appearance).toLower();
            if (scene.panel) {
                // The panel as the menu-bar extra shows it, in a window of its own.
                QWidget frame;
                frame.setObjectName(QStringLiteral("menuPanel"));
                frame.setAutoFillBackground(true);
                Kestrin::setWindowAppearance(&frame, appearance);
                auto* column = new QVBoxLayout(&frame);
                column->addWidget(appViews().menuPanel(tools, monitor, [] {}));
                // Called once the panel is in the layout, so the frame takes its size from the
                // content.
                frame.adjustSize();
                frame.show();
                if (!QTest::qWaitForWindowExposed(&frame)) return 1;
                // save() stands before the &&, so the picture is taken even after an earlier
                // failure, and ok never turns true again. The other branches keep this order.
                ok = save(&frame, folder, name) && ok;
            } else if (scene.dialog) {
                // Takes the first dialog below the window, so a scene should open only one.
                QDialog* dialog = window.findChild<QDialog*>();
                if (!dialog || !QTest::qWaitForWindowExposed(dialog)) {
                    std::fprintf(stderr, "%s opened no dialog\n", qPrintable(scene.name));
                    ok = false;
                    continue;
                }
                ok = save(dialog, folder, name) && ok;
                // Closes the sheet as Cancel would, after the grab, so that the action it asks
                // about isn't confirmed.
                dialog->reject();
            } else {
                ok = save(&window, folder, name, scene.closeUp) && ok;
            }
            // Comes after the grab, when the widgets that the scene created exist too.
            ok = noFormerWindows(&window, name) && ok;
            // Ends what a scene may have left active while the objects are still alive: the busy
            // state, Stay Awake and a held feed.
            workspace.busy.set(false);
            tools.stopAwake();
            feed.stopHolding();
        }
    }
    // 1 stands for any scene that failed; wrong usage has returned 2 before.
    return ok ? 0 : 1;
}
