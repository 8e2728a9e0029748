#pragma once

#include "services/package_updates.h"
#include "services/system_command.h"

#include <QString>

// The Homebrew options that name a package's kind; the kind travels with each
// row of the Updates page onto the command line and into
// `PackageUpdates::remove`.
namespace PackageKind {
inline const QString formula = QStringLiteral("--formula");
inline const QString cask = QStringLiteral("--cask");
}  // namespace PackageKind

// Homebrew's output quoted in the status line after an update, in characters.
inline constexpr qsizetype kUpgradeOutputTail = 1300;

// "1.2, 1.3 → 1.4": the installed versions, then the current one.
QString updateVersionLine(const PackageUpdate& update);

// Whether a row offers "Review update" at all: pinned packages do not.
// Whether that button may be pressed is `canReviewUpdate`.
bool offersUpdate(const PackageUpdate& update);
bool canReviewUpdate(const PackageUpdate& update, bool busy);

// The status line after `brew upgrade` of `name` ended with `output`: the
// tail of what Homebrew printed, whether it succeeded or not; a short
// sentence when it printed nothing.
QString upgradeStatus(const SystemCommand::Output& output, const QString& name);
