/*
 * Builds the workspace's state with its starting values and gathers the changes to it into one
 * `changed` signal that names the field. Three sources feed the signal: view-state members through
 * fieldChanged(), stored settings through the key that UserDefaults announces, and the menu bar
 * binding through its observer. The workspace also listens to its own signal, so that a page load
 * put off while a job was busy is tried again once `busy` falls.
 */
#include "workspace/workspace_state.h"

#include "workspace/user_defaults.h"

#include <QSet>

namespace {

// Built from the full list of tasks, so a task added to that list starts out selected.
QSet<OptimizeTask> everyTask() { return QSet<OptimizeTask>(allOptimizeTasks.begin(), allOptimizeTasks.end()); }

}  // namespace

// Uses the settings domain shared by the whole process. The other constructor takes the domain as
// an argument, which lets a caller keep a workspace apart from those settings.
Workspace::Workspace(DeviceTools& tools, Monitor& monitor, Binding<bool> showMenuBar, QObject* parent)
    : Workspace(tools, monitor, std::move(showMenuBar), UserDefaults::standard(), parent) {}

// Members given `*this` are view state and start afresh with every workspace; those given
// `defaults` and a key are stored settings. Building the view state announces nothing, since
// ViewState only keeps the reference to its owner until the first write.
Workspace::Workspace(DeviceTools& tools, Monitor& monitor, Binding<bool> showMenuBar, UserDefaults& defaults,
                     QObject* parent)
    : QObject(parent),
      tools(tools),
      monitor(monitor),
      showMenuBar(std::move(showMenuBar)),
      exclusionJSON(defaults, QStringLiteral("excludedPaths"), QStringLiteral("[]")),
      page(*this, WorkspaceField::page, Page::clean),
      cleanReport(*this, WorkspaceField::cleanReport, std::nullopt),
      reviewingClean(*this, WorkspaceField::reviewingClean, false),
      cleanScanning(*this, WorkspaceField::cleanScanning, false),
      cleanTask(*this, WorkspaceField::cleanTask, std::nullopt),
      cleanOutcome(*this, WorkspaceField::cleanOutcome, std::nullopt),
      browseExclusion(*this, WorkspaceField::browseExclusion, false),
      cleanRemoval(defaults, QStringLiteral("cleanRemoval"), CleanRemoval::permanent),
      aiReport(*this, WorkspaceField::aiReport, std::nullopt),
      conversationReport(*this, WorkspaceField::conversationReport, std::nullopt),
      chatSelection(*this, WorkspaceField::chatSelection, {}),
      conversationAge(*this, WorkspaceField::conversationAge, 90),
      analysis(*this, WorkspaceField::analysis, std::nullopt),
      showAnalysisMap(*this, WorkspaceField::showAnalysisMap, true),
      analysisNote(*this, WorkspaceField::analysisNote, std::nullopt),
      analysisSelection(*this, WorkspaceField::analysisSelection, {}),
      largeFiles(*this, WorkspaceField::largeFiles, {}),
      diskOverview(*this, WorkspaceField::diskOverview, std::nullopt),
      folder(*this, WorkspaceField::folder, Storage::home()),
      applications(*this, WorkspaceField::applications, {}),
      loadedApplications(*this, WorkspaceField::loadedApplications, false),
      appFootprints(*this, WorkspaceField::appFootprints, {}),
      appMeasurement(*this, WorkspaceField::appMeasurement, std::nullopt),
      activeApps(*this, WorkspaceField::activeApps, {}),
      appSort(*this, WorkspaceField::appSort, AppSort::size),
      ascendingApps(*this, WorkspaceField::ascendingApps, false),
      commandLineTools(*this, WorkspaceField::commandLineTools, {}),
      caskTokens(*this, WorkspaceField::caskTokens, {}),
      showingCommandLineTools(*this, WorkspaceField::showingCommandLineTools, false),
      startup(*this, WorkspaceField::startup, {}),
      loadedStartup(*this, WorkspaceField::loadedStartup, false),
      selected(*this, WorkspaceField::selected, {}),
      search(*this, WorkspaceField::search, QString()),
      statusLine(*this, WorkspaceField::statusLine, std::nullopt),
      busy(*this, WorkspaceField::busy, false),
      browse(*this, WorkspaceField::browse, false),
      pending(*this, WorkspaceField::pending, std::nullopt),
      appReview(*this, WorkspaceField::appReview, std::nullopt),
      maintenanceReport(*this, WorkspaceField::maintenanceReport, {}),
      maintenanceRepairs(*this, WorkspaceField::maintenanceRepairs, {}),
      optimizeSelection(*this, WorkspaceField::optimizeSelection, everyTask()),
      optimizeOutcomes(*this, WorkspaceField::optimizeOutcomes, {}),
      showingOptimization(*this, WorkspaceField::showingOptimization, false),
      showingDoctor(*this, WorkspaceField::showingDoctor, false),
      history(*this, WorkspaceField::history, std::nullopt),
      packageUpdates(*this, WorkspaceField::packageUpdates, std::nullopt),
      includeInstallers(defaults, QStringLiteral("includeInstallers"), true),
      awakeMinutes(*this, WorkspaceField::awakeMinutes, 30),
      awakeMode(defaults, QStringLiteral("keepScreenOnMode"), AwakeMode::display),
      cleanScreenSeconds(defaults, QStringLiteral("cleanScreenSeconds"), 30),
      showAIEntry(defaults, QStringLiteral("showAIEntry"), true),
      appearance(defaults, QStringLiteral("appearance"), Appearance::light) {
    actions.excludeClean = [this](const QString& entry) { addExclusion(entry); };
    // Needs the setting members already built, because it reads their keys.
    followSettings(defaults);
    // `this->` is required: the plain name means the constructor's parameter, which was moved from
    // in the initialiser list. A binding without an observer is accepted, and its changes are then
    // not announced.
    if (this->showMenuBar.observe)
        this->showMenuBar.observe(this, [this] { emit changed(WorkspaceField::showMenuBar); });
    // Queued, so that the completion of the job that cleared `busy` runs
    // first and may start the next job before any first load is tried.
    connect(this, &Workspace::changed, this, [this](WorkspaceField field) {
        // `busy` announces its rise as well as its fall, and only the fall matters here. If
        // another job has started by the time the queued call runs, loadPageIfNeeded() sees `busy`
        // set and leaves the page unloaded, and the next fall tries again.
        if (field == WorkspaceField::busy && !busy())
            QMetaObject::invokeMethod(this, &Workspace::loadPageIfNeeded, Qt::QueuedConnection);
    });
}

Workspace::~Workspace() = default;

// Called by ViewState after the new value is stored, so a directly connected slot that reads the
// field sees the new value. Setting an equal value of a comparable type never gets here, while
// mutate() always does.
void Workspace::fieldChanged(WorkspaceField field) { emit changed(field); }

// Passes on what the settings domain announces: changed keys as workspace fields, and troubles
// with the file as the status line. A change that could not be saved is announced as well, so
// views read the setting again and show what is really held.
void Workspace::followSettings(UserDefaults& defaults) {
    // Maps the stored key to the field, and the two names may differ: "keepScreenOnMode" leads to
    // WorkspaceField::awakeMode. A new stored setting needs an entry here, or its changes are
    // saved without `changed` telling of them.
    const QHash<QString, WorkspaceField> fields{
        {exclusionJSON.key(), WorkspaceField::exclusionJSON},
        {cleanRemoval.key(), WorkspaceField::cleanRemoval},
        {includeInstallers.key(), WorkspaceField::includeInstallers},
        {awakeMode.key(), WorkspaceField::awakeMode},
        {cleanScreenSeconds.key(), WorkspaceField::cleanScreenSeconds},
        {showAIEntry.key(), WorkspaceField::showAIEntry},
        {appearance.key(), WorkspaceField::appearance},
    };
    // The lambda keeps its own copy of the map, which is gone from the stack once this method
    // returns. With `this` as the context object, the connection ends with the workspace even when
    // the domain lives on.
    connect(&defaults, &UserDefaults::changed, this, [this, fields](const QString& key) {
        const auto field = fields.constFind(key);
        // Other code may store keys of its own in the same domain, so a key not in the map is
        // passed over.
        if (field != fields.constEnd()) emit changed(*field);
    });
    // What went wrong with the settings file while the window is open.
    connect(&defaults, &UserDefaults::noticed, this, [this](const QString& text) { statusLine.set(text); });
}
