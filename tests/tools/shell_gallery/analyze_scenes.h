#pragma once

class Workspace;

// The Analyze and AI Tools pages filled with a realistic fixture: the
// entries lie in the gallery's temporary home, so that the chosen ones pass
// their checks and show as chosen.
namespace AnalyzeScenes {

// A Documents folder of seven entries, two chosen, one with a name wider
// than its tile, with the overview panel.
void analyze(Workspace& workspace, bool map);
// The "About This Folder" sheet of ~/Library.
void folderNote(Workspace& workspace);
// The AI tools' storage and three old conversations, one ticked.
void aiTools(Workspace& workspace);
// A measurement that found none of the known folders.
void aiToolsEmpty(Workspace& workspace);

}  // namespace AnalyzeScenes
