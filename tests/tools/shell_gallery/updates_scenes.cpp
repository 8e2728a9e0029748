/*
 * Puts a finished update check into the workspace state, either with outdated packages or with
 * none. Both scenes open the packages page first and set the result afterwards, so the result
 * reaches a page that is already current.
 */
#include "tests/tools/shell_gallery/updates_scenes.h"

#include "workspace/workspace_state.h"

namespace UpdatesScenes {

namespace {

// The installed versions are a list because a package can have several at once, as wget does below
// with 1.21.3 and 1.21.4.
PackageUpdate outdated(const char* name, QStringList installed, const char* current, bool pinned = false) {
    return PackageUpdate{QString::fromUtf8(name), std::move(installed), QString::fromUtf8(current), pinned};
}

}  // namespace

void updates(Workspace& ws) {
    PackageUpdates found;
    found.formulae = {
        outdated("ffmpeg", {QStringLiteral("6.1.1_3")}, "7.0.1"),
        outdated("git", {QStringLiteral("2.43.0")}, "2.45.2"),
        outdated("node", {QStringLiteral("20.11.0")}, "22.3.0", true),
        outdated("python@3.12", {QStringLiteral("3.12.1")}, "3.12.4"),
        outdated("wget", {QStringLiteral("1.21.3"), QStringLiteral("1.21.4")}, "1.24.5"),
    };
    found.casks = {
        outdated("firefox", {QStringLiteral("122.0")}, "127.0.2"),
        outdated("iterm2", {QStringLiteral("3.4.23")}, "3.5.2"),
        outdated("visual-studio-code", {QStringLiteral("1.86.2")}, "1.90.2"),
    };
    ws.navigate(Page::packages);
    ws.packageUpdates.set(found);
}

void updatesEmpty(Workspace& ws) {
    ws.navigate(Page::packages);
    // An empty result is set explicitly rather than leaving the state untouched, since the scene
    // stands for a check that has finished.
    ws.packageUpdates.set(PackageUpdates{});
}

}  // namespace UpdatesScenes
