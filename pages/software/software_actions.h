#pragma once

#include "pages/software/footprint_measurement.h"
#include "platform/running_applications.h"
#include "services/applications.h"
#include "services/homebrew_installed.h"
#include "services/startup_record.h"
#include "services/storage.h"
#include "services/storage_trash.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class Workspace;
struct PackageUpdate;

// The actions of the software section, members of the workspace in all but
// name: loading the Apps list and measuring its footprints, the Homebrew
// update check, the app review with its removal and data clearing, and the
// formula uninstall. One lives as a child of the Workspace; the views find it
// with `of`.
class SoftwareActions : public QObject {
    Q_OBJECT

public:
    // The checks between asking an app to quit and giving up: every 250 ms,
    // 20 times, then once more.
    static constexpr int kQuitChecks = 20;
    static constexpr int kQuitInterval = 250;
    // Homebrew's cask uninstall may take this long (seconds).
    static constexpr double kCaskTimeout = 300;
    // The tail of Homebrew's output quoted in a failure, in characters.
    static constexpr int kOutputTail = 400;

    explicit SoftwareActions(Workspace& workspace,
                             FootprintMeasurement::Measure measure = &Storage::appFootprint);

    // The actions of `workspace`; none before they were made.
    static SoftwareActions* of(Workspace& workspace);

    // Reads the applications, the formulae and the cask tokens in the
    // background, then restarts the footprint measurement. Nothing while busy.
    void loadApps();
    // The bar's Refresh for the page shown.
    void refresh();
    // Asks Homebrew for outdated packages.
    void checkPackages();
    // Opens the folder of the user's autostart entries, made first when
    // missing; what could not be made or opened is told in the status line.
    void openLoginItems();

    // Measures the app's data and opens the review sheet.
    void reviewApp(const AppRecord& app, bool clearOnly);
    // The review sheet's choice: the chosen entries, and whether the app stays.
    void removeFromReview(const AppRecord& app, const QList<DiskEntry>& chosen, bool clearOnly);
    // Confirms and moves the app's chosen data to the Trash; the app stays.
    void clearAppData(const AppRecord& app, const QList<DiskEntry>& leftovers);
    // Asks a running app to quit first (unless its identifier is shared),
    // then removes it.
    void removeApp(const AppRecord& app, const DiskEntry& bundle, const QList<DiskEntry>& leftovers);
    // The removal itself: the bundle by Homebrew or to the Trash, then the data.
    void performRemoval(const AppRecord& app, const DiskEntry& bundle, const QList<DiskEntry>& leftovers);
    // Confirms and runs `brew uninstall --formula`.
    void reviewTool(const InstalledCommandLineTool& tool);
    // Confirms and runs `brew upgrade KIND NAME`, KIND "--formula" or "--cask".
    void upgrade(const PackageUpdate& package, const QString& kind);

    // Reads the launch agents and daemons in the background. Nothing while busy.
    void loadStartup();
    // Confirms, unloads the user's launch agent and moves its file to the Trash.
    void removeStartup(const StartupRecord& record);

    // The entry that stands for the app's bundle in a removal.
    static DiskEntry bundleEntry(const AppRecord& app);

    FootprintMeasurement& measurement() { return measurement_; }
    // Whether an app was asked to quit and the wait for it runs.
    bool waitingForQuit() const { return quitWaits_ > 0; }

private:
    void measureFootprints();
    void waitForQuit(const AppRecord& app, const DiskEntry& bundle, const QList<DiskEntry>& leftovers,
                     std::vector<platform::RunningApplication> instances, int check);

    Workspace& workspace_;
    FootprintMeasurement measurement_;
    int quitWaits_ = 0;
};

namespace SoftwareActionsTesting {
// Replaces what "Open Login Items" opens a folder with (true when it was
// opened); empty restores it.
void setFolderOpener(std::function<bool(const QString& folder)> opener);
}  // namespace SoftwareActionsTesting
