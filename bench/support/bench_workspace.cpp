#include "bench/support/bench_workspace.h"

#include "workspace/user_defaults.h"

BenchWorkspace::BenchWorkspace(Monitor::Sampler sampler) : monitor_(std::move(sampler)) {
    // The workspace reads its settings as it is made.
    UserDefaultsTesting::setFolder(settings_.path() + QStringLiteral("/config"));
    workspace_ = std::make_unique<Workspace>(
        tools_, monitor_, Binding<bool>{[this] { return menuBar_; }, [this](const bool& on) { menuBar_ = on; }, {}});
}
