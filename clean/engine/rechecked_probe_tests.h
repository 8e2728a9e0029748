#pragma once

// Tests that discovery applies when it finds an item and that the last
// checks before a removal ask again, because what they answer can change
// between the scan and the removal.

#include "clean/engine/clean_records.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace CleanScanner {

// The names of the dependency folders ("node_modules", "vendor", "Pods",
// ".venv", "venv", ".build"): they can hold hundreds of thousands of files,
// so they are searched for secrets at their top level only.
const QSet<QString>& dependencyFolders();

// Whether `url` is a build or dependency folder that lies directly in the
// project folder `parent`, under one of the project roots, and whose kind
// the project's marker files confirm. Reads only whether files exist.
bool isProjectArtifact(const QString& url, const QString& parent);

// Whether the application with `identifier` is running (by `active`) or
// installed (by `known`, the identifiers of the installed applications); an
// identifier and one that extends it by "." and more count as the same
// application, without regard to case.
bool isInstalled(const QString& identifier, const QStringList& known, const QList<CleanActiveApp>& active);

// The display name of the shut-down simulator device in the folder
// `device` ("iPhone 15 on iOS 17.2"), or none when the device is in any
// other state or its description cannot be read.
std::optional<QString> simulatorName(const QString& device);

}  // namespace CleanScanner
