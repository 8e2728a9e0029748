#pragma once

class Workspace;

// The Updates page after a Homebrew check, set straight into the state: the
// gallery's system root holds no brew.
namespace UpdatesScenes {

// Five outdated formulae (one pinned, one with two versions installed) and
// three casks.
void updates(Workspace& workspace);
// A check that found nothing outdated.
void updatesEmpty(Workspace& workspace);

}  // namespace UpdatesScenes
