#include "app/settings_migration.h"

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
