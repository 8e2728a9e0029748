#pragma once

// The workspace.json an editor keeps beside a project's storage.

#include <QByteArray>
#include <QString>

#include <optional>

namespace CleanScanner::Probes {

// The folder or workspace file a workspace.json names, as a path; none when
// the file is not an object of strings naming a file URL.
std::optional<QString> workspaceTarget(const QByteArray& json);

}  // namespace CleanScanner::Probes
