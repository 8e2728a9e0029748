#pragma once

#include "workspace/settings_notice.h"

#include <QString>
#include <QStringList>

#include <optional>

// The settings keys copied from the legacy domain, in the order they are copied.
const QStringList& legacySettingsKeys();

// Copies, once, every legacy setting the standard domain has no value for,
// unchanged in type and content, then marks the migration done with
// "migratedLegacySettings". The legacy domain is only read. When it cannot
// be read the mark stays unset, so the next start tries again; the trouble
// is given back when the file is not a regular file, cannot be read or is
// too large (one that holds no settings is passed over in silence). The
// copy and its mark are one change, saved at once or not at all: when the
// standard domain cannot save it (the file refused or its lock not had),
// nothing is copied and the next start tries again; the trouble is given
// back when there were legacy settings to copy, and told only as that.
std::optional<SettingsTrouble> migrateSettings();

// What the status line tells once at start: what was wrong with the
// settings file, else with the legacy file (`legacy`, as migrateSettings
// gave it). None when both were sound.
std::optional<QString> startSettingsNotice(const std::optional<SettingsTrouble>& legacy);
