#pragma once

#include "clean/engine/clean_records.h"
#include "design/appearance.h"
#include "maintenance/optimize_task.h"
#include "services/applications.h"
#include "services/awake_mode.h"
#include "services/homebrew_installed.h"
#include "services/package_updates.h"
#include "services/startup_record.h"
#include "services/storage.h"
#include "workspace/app_review.h"
#include "workspace/app_sort.h"
#include "workspace/background_work.h"
#include "workspace/binding.h"
#include "workspace/exclusion_text.h"
#include "workspace/page.h"
#include "workspace/page_actions.h"
#include "workspace/review.h"
#include "workspace/stored_setting.h"
#include "workspace/task_handle.h"
#include "workspace/view_state.h"
#include "workspace/workspace_field.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class DeviceTools;
class Monitor;
class UserDefaults;

// Everything the pages of the main window show and change: the two shared
// live objects, the stored settings and the view state of every page. The
// pages read and write these properties directly, on the GUI thread; every
// change is announced through `changed`, which the views follow.
//
// Reading: `workspace.page()`. Writing: `workspace.page.set(Page::apps)`, or
// `workspace.selected.mutate([&](QSet<QString>& urls) { urls.insert(url); })`.
// Paths stand for the design's URLs throughout.
class Workspace : public QObject, private StateNotifier {
    Q_OBJECT

public:
    // Stores the two objects and the binding and gives every view state its
    // default; reads no setting and starts no work. The settings live in
    // `defaults` (the standard domain in the app).
    Workspace(DeviceTools& tools, Monitor& monitor, Binding<bool> showMenuBar, UserDefaults& defaults,
              QObject* parent = nullptr);
    Workspace(DeviceTools& tools, Monitor& monitor, Binding<bool> showMenuBar, QObject* parent = nullptr);
    ~Workspace() override;

    DeviceTools& tools;
    Monitor& monitor;
    Binding<bool> showMenuBar;
    StoredSetting<QString> exclusionJSON;
    ViewState<Page> page;
    ViewState<std::optional<CleanReport>> cleanReport;
    ViewState<bool> reviewingClean;
    ViewState<bool> cleanScanning;
    ViewState<std::optional<TaskHandle>> cleanTask;
    ViewState<std::optional<QString>> cleanOutcome;
    ViewState<bool> browseExclusion;
    StoredSetting<CleanRemoval> cleanRemoval;
    ViewState<std::optional<DiskReport>> aiReport;
    ViewState<std::optional<DiskReport>> conversationReport;
    ViewState<QSet<QString>> chatSelection;
    ViewState<int> conversationAge;
    ViewState<std::optional<DiskReport>> analysis;
    ViewState<bool> showAnalysisMap;
    ViewState<std::optional<DiskEntry>> analysisNote;
    ViewState<QHash<QString, DiskEntry>> analysisSelection;
    ViewState<QList<DiskEntry>> largeFiles;
    ViewState<std::optional<DiskReport>> diskOverview;
    ViewState<QString> folder;
    ViewState<QList<AppRecord>> applications;
    ViewState<bool> loadedApplications;
    ViewState<QHash<QString, AppFootprint>> appFootprints;
    ViewState<std::optional<TaskHandle>> appMeasurement;
    ViewState<QSet<QString>> activeApps;
    ViewState<AppSort> appSort;
    ViewState<bool> ascendingApps;
    ViewState<QList<InstalledCommandLineTool>> commandLineTools;
    ViewState<QHash<QString, QString>> caskTokens;
    ViewState<bool> showingCommandLineTools;
    ViewState<QList<StartupRecord>> startup;
    ViewState<bool> loadedStartup;
    ViewState<QSet<QString>> selected;
    ViewState<QString> search;
    ViewState<std::optional<QString>> statusLine;
    ViewState<bool> busy;
    ViewState<bool> browse;
    ViewState<std::optional<Review>> pending;
    ViewState<std::optional<AppReview>> appReview;
    ViewState<QStringList> maintenanceReport;
    ViewState<QHash<QString, QString>> maintenanceRepairs;
    ViewState<QSet<OptimizeTask>> optimizeSelection;
    ViewState<QHash<OptimizeTask, OptimizeOutcome>> optimizeOutcomes;
    ViewState<bool> showingOptimization;
    ViewState<bool> showingDoctor;
    ViewState<std::optional<QString>> history;
    ViewState<std::optional<PackageUpdates>> packageUpdates;
    StoredSetting<bool> includeInstallers;
    ViewState<int> awakeMinutes;
    StoredSetting<AwakeMode> awakeMode;
    StoredSetting<int> cleanScreenSeconds;
    StoredSetting<bool> showAIEntry;
    StoredSetting<Appearance> appearance;

    // The actions the shell starts on behalf of the pages (first loads,
    // landing and header buttons, import panels); the pages install them.
    PageActions actions;

    // Runs `work` (no arguments, returns a value; it must not touch the
    // window state) on a background thread, one job at a time, and then
    // `completion` with its result on the GUI thread. Does nothing while
    // `busy` is set. Sets `busy` and clears the status line at the start;
    // clears `busy` before the completion runs, so that a completion can
    // start the next job.
    template <typename Work, typename Completion>
    void doWork(Work work, Completion completion);

    // Moves to `target`: nothing when it is shown already; otherwise clears
    // the status line and the search text and starts the page's first load.
    void navigate(Page target);

    // Starts the first load of the Apps or Startup list when its page is
    // shown, it was never loaded and no job runs. Called again whenever
    // `busy` turns false.
    void loadPageIfNeeded();

    // The "excludedPaths" list as a set; empty when the stored text is not a
    // JSON array of strings. Decoded afresh at every read.
    QSet<QString> exclusions() const;
    // The same list in code-point order, each entry once: the order it is
    // stored and listed in.
    ExclusionText::Entries exclusionEntries() const;
    // The same for a stored text, read without a workspace (the probe).
    static QSet<QString> exclusionsFromJSON(const QString& json);
    static ExclusionText::Entries exclusionEntriesFromJSON(const QString& json);
    // Stores `entries` sorted by code point as a compact JSON array, at
    // once or not at all (false, and the status line says why).
    bool setExclusions(const QSet<QString>& entries);
    // Stores the list with `entry`: one read and one write, whatever the
    // list's length. When it cannot be saved, the entry is kept in this
    // window and saved with a later change.
    void addExclusion(const QString& entry);
    // Stores the list without `entry`, at once or not at all (false: the
    // list is as it was, and the status line says why, each time).
    bool removeExclusion(const QString& entry);
    // Exclusion entries in code-point order, the order they are stored and listed in.
    static QStringList ordered(const QSet<QString>& entries);

    // Fills `history` with the tail of the operations log, which opens the
    // History sheet.
    void loadHistory();

signals:
    void changed(WorkspaceField field);

private:
    void fieldChanged(WorkspaceField field) override;
    void followSettings(UserDefaults& defaults);
};

template <typename Work, typename Completion>
void Workspace::doWork(Work work, Completion completion) {
    if (busy()) return;
    busy.set(true);
    statusLine.set(std::nullopt);
    BackgroundWork::run(QPointer<QObject>(this), std::move(work),
                        [this, completion = std::move(completion)](auto&& result) mutable {
                            busy.set(false);
                            completion(std::forward<decltype(result)>(result));
                        });
}
