#pragma once

#include <QStringList>

namespace LaunchAgents {

// Unloads the user's own launch agents, given by their property-list files,
// from the user's login domain before the files are removed. Files outside
// the home's Library/LaunchAgents are passed over. Reports nothing; blocks
// up to 5 seconds an agent.
void bootOut(const QStringList& plistPaths);

}  // namespace LaunchAgents
