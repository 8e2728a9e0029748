#include "workspace/idle_hold.h"

#include "workspace/workspace_state.h"

#include <algorithm>

namespace {

// The count lives on the workspace itself, so every tool sees the same one.
const char* const kHolds = "velmoretIdleHolds";

int holds(const Workspace& workspace) { return workspace.property(kHolds).toInt(); }

}  // namespace

IdleHold::IdleHold(Workspace& workspace) : workspace_(&workspace) {
    workspace.setProperty(kHolds, holds(workspace) + 1);
}

IdleHold::~IdleHold() { release(); }

void IdleHold::release() {
    if (!workspace_) return;
    workspace_->setProperty(kHolds, std::max(0, holds(*workspace_) - 1));
    workspace_ = nullptr;
}

bool IdleHold::held(const Workspace& workspace) { return holds(workspace) > 0; }
