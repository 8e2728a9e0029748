#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The settings keys copied from the legacy domain, in the order they are copied.
const QStringList& legacySettingsKeys();

// Copies, once, every legacy setting the standard domain has no value for,
// unchanged in type and content, then marks the migration done with
// "migratedLegacySettings". The legacy domain is only read. When it cannot
// be read the mark stays unset, so the next start tries again.
void migrateSettings();

// What the status line tells once at start when the settings file could
// not be read: where it was kept, or that it was left alone and nothing
// will be saved. None when the file was sound.
std::optional<QString> damagedSettingsNotice();
