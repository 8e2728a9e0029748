#include "app/settings_migration.h"

#include "clean/engine/clean_scanner.h"
#include "workspace/user_defaults.h"

namespace {

const QString kMigratedKey = QStringLiteral("migratedLegacySettings");

}  // namespace

const QStringList& legacySettingsKeys() {
    static const QStringList keys{
        QStringLiteral("excludedPaths"),    QStringLiteral("cleanRemoval"),       QStringLiteral("includeInstallers"),
        QStringLiteral("keepScreenOnMode"), QStringLiteral("cleanScreenSeconds"), QStringLiteral("showAIEntry"),
        QStringLiteral("appearance"),       QStringLiteral("showMenuBar"),
    };
    return keys;
}

void migrateSettings() {
    UserDefaults& standard = UserDefaults::standard();
    const QVariant migrated = standard.value(kMigratedKey);
    if (migrated.typeId() == QMetaType::Bool && migrated.toBool()) return;

    const std::unique_ptr<UserDefaults> legacy = UserDefaults::open(UserDefaults::legacyDomain());
    if (!legacy) return;
    for (const QString& key : legacySettingsKeys()) {
        if (standard.contains(key) || !legacy->contains(key)) continue;
        standard.setValue(key, legacy->value(key));
    }
    standard.setValue(kMigratedKey, true);
}

std::optional<QString> damagedSettingsNotice() {
    const std::optional<UserDefaults::DamagedFile>& damaged = UserDefaults::standard().damagedFile();
    if (!damaged) return std::nullopt;
    if (damaged->kept.isEmpty())
        return QStringLiteral("The settings file %1 could not be read, so Velmoret started with the defaults. "
                              "The file was left as it is, and changes to settings will not be saved.")
            .arg(CleanScanner::displayPath(damaged->file));
    return QStringLiteral("The settings file could not be read, so Velmoret started with the defaults. "
                          "The old file was kept as %1.")
        .arg(CleanScanner::displayPath(damaged->kept));
}
