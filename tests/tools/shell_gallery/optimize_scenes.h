#pragma once

class Workspace;

// The Optimize page after a run of all 19 tasks on a Linux home: outcomes
// of every kind, the two command tasks skipped with the programs the batch
// lacks, and two restarts, one refreshed and one failed.
namespace OptimizeScenes {

void afterRun(Workspace& workspace);

}  // namespace OptimizeScenes
