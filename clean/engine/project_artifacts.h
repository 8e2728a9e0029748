#pragma once

// What makes a folder inside a software project a build output or a
// dependency folder that the project can make again.

#include <QSet>
#include <QString>
#include <QStringList>

namespace CleanScanner {

// The 10 file names that mark a project folder, in the order they are tried.
const QStringList& markers();

// The names of folders that hold a project's downloaded dependencies.
const QSet<QString>& dependencyFolders();

// Whether the folder at `path`, held directly by the project folder
// `parent`, is a build or dependency folder of that project: it lies under
// one of the project roots (whatever the case of the roots' names), and the
// marker its name calls for exists. Reads only whether files exist.
bool isProjectArtifact(const QString& path, const QString& parent);

}  // namespace CleanScanner
