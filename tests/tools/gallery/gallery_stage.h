#pragma once

#include "design/appearance.h"

#include <QString>

namespace gallery {

// What the stage is shown doing, and for how long.
struct StageRun {
    bool working = false;
    bool done = false;
    double seconds = 4;
};

// Runs a stage of the default window's size for `run.seconds` of simulated
// time, 30 frames a second on a clock of its own (the same picture on every
// run), and saves the last frame to FOLDER/stage[-working][-done]-SCHEME.png.
bool renderStage(const StageRun& run, Appearance appearance, const QString& folder);

}  // namespace gallery
