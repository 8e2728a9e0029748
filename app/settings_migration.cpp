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

std::optional<SettingsTrouble> migrateSettings() {
    UserDefaults& standard = UserDefaults::standard();
    // Copied values would be lost at the end of the run, with the mark.
    if (!standard.saves()) return std::nullopt;
    const QVariant migrated = standard.value(kMigratedKey);
    if (migrated.typeId() == QMetaType::Bool && migrated.toBool()) return std::nullopt;

    const UserDefaults::Opening legacy = UserDefaults::open(UserDefaults::legacyDomain());
    if (!legacy.defaults) {
        if (!legacy.trouble) return std::nullopt;
        SettingsTrouble trouble = *legacy.trouble;
        trouble.kind = SettingsTrouble::Kind::legacyRefused;
        return trouble;
    }
    for (const QString& key : legacySettingsKeys()) {
        if (standard.contains(key) || !legacy.defaults->contains(key)) continue;
        standard.setValue(key, legacy.defaults->value(key));
    }
    standard.setValue(kMigratedKey, true);
    return std::nullopt;
}

std::optional<QString> startSettingsNotice(const std::optional<SettingsTrouble>& legacy) {
    if (const std::optional<SettingsTrouble>& trouble = UserDefaults::standard().startTrouble())
        return settingsNotice(*trouble);
    if (legacy) return settingsNotice(*legacy);
    return std::nullopt;
}
