#pragma once

#include "services/device_tools.h"
#include "services/monitor.h"
#include "workspace/workspace_state.h"

#include <QTemporaryDir>

#include <memory>

// The window's shared state as a benchmark needs it: settings in a folder of
// its own, device tools that run nothing, a monitor fed by `sampler` (empty
// samples unless told otherwise), and a menu-bar setting kept in memory.
class BenchWorkspace {
public:
    explicit BenchWorkspace(Monitor::Sampler sampler = [] { return SystemSample{}; });

    Workspace& workspace() { return *workspace_; }
    Monitor& monitor() { return monitor_; }

private:
    QTemporaryDir settings_;
    DeviceTools tools_{nullptr};
    Monitor monitor_;
    bool menuBar_ = false;
    std::unique_ptr<Workspace> workspace_;
};
