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
    // A settings file that holds no settings stays at its name until the
    // user's first change, so that the other windows open on it lose
    // nothing of what they read; whether it was migrated cannot be read
    // from it, and a start that can read it tries again.
    const std::optional<SettingsTrouble>& start = standard.startTrouble();
    if (start && start->kind == SettingsTrouble::Kind::damagedAtStart) return std::nullopt;
    const QVariant migrated = standard.value(kMigratedKey);
    if (migrated.typeId() == QMetaType::Bool && migrated.toBool()) return std::nullopt;

    const UserDefaults::Opening legacy = UserDefaults::open(UserDefaults::legacyDomain());
    if (!legacy.defaults) {
        if (!legacy.trouble) return std::nullopt;
        SettingsTrouble trouble = *legacy.trouble;
        trouble.kind = SettingsTrouble::Kind::legacyRefused;
        return trouble;
    }
    QVariantMap copied;
    for (const QString& key : legacySettingsKeys()) {
        if (standard.contains(key) || !legacy.defaults->contains(key)) continue;
        copied.insert(key, legacy.defaults->value(key));
    }
    copied.insert(kMigratedKey, true);
    // One change, so that a lock another window holds is waited for once.
    // It is made only when it can be written: the next start copies it
    // again. Until then the old "Never clean" list protects nothing, which
    // the user is told unless the mark was all there was to write.
    const std::optional<SettingsTrouble> failure = standard.setValues(copied);
    if (!failure || copied.size() == 1) return std::nullopt;
    SettingsTrouble notCopied;
    notCopied.kind = SettingsTrouble::Kind::legacyNotCopied;
    notCopied.file = UserDefaults::fileOf(UserDefaults::standardDomain());
    notCopied.why = unsavedReason(*failure);
    return notCopied;
}

std::optional<QString> startSettingsNotice(const std::optional<SettingsTrouble>& legacy) {
    if (const std::optional<SettingsTrouble>& trouble = UserDefaults::standard().startTrouble())
        return settingsNotice(*trouble);
    if (legacy) return settingsNotice(*legacy);
    return std::nullopt;
}
