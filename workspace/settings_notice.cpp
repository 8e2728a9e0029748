#include "workspace/settings_notice.h"

#include "clean/engine/clean_scanner.h"
#include "workspace/settings_file.h"

QString settingsNotice(const SettingsTrouble& trouble) {
    const QString file = CleanScanner::displayPath(trouble.file);
    const QString kept = CleanScanner::displayPath(trouble.kept);
    const QString why = SettingsFile::refusalText(trouble.refusal);
    switch (trouble.kind) {
    case SettingsTrouble::Kind::refused:
        if (trouble.atStart)
            return QStringLiteral("The settings file %1 could not be read: %2. Velmoret started with the defaults, "
                                  "so the \u201cNever clean\u201d list is not applied. The file was left as it is, and "
                                  "changes to settings will not be saved.")
                .arg(file, why);
        return QStringLiteral("The settings file %1 could not be read: %2. Velmoret keeps the settings it read "
                              "last; the file was left as it is, and changes to settings will not be saved.")
            .arg(file, why);
    case SettingsTrouble::Kind::damagedAtStart:
        if (trouble.kept.isEmpty())
            return QStringLiteral("The settings file %1 could not be read, so Velmoret started with the defaults. "
                                  "The file was left as it is, and changes to settings will not be saved.")
                .arg(file);
        return QStringLiteral("The settings file could not be read, so Velmoret started with the defaults. "
                              "The old file was kept as %1.")
            .arg(kept);
    case SettingsTrouble::Kind::rewritten:
        if (trouble.kept.isEmpty())
            return QStringLiteral("The settings file %1 was empty, so it was written again with the settings read "
                                  "last and this change.")
                .arg(file);
        return QStringLiteral("The settings file %1 could not be read, so it was written again with the settings "
                              "read last and this change. The damaged file was kept as %2.")
            .arg(file, kept);
    case SettingsTrouble::Kind::notKept:
        return QStringLiteral("The settings file %1 could not be read and could not be kept aside, so it was left as "
                              "it is. Velmoret keeps the settings it read last, and changes to settings will not be "
                              "saved.")
            .arg(file);
    case SettingsTrouble::Kind::notSaved:
        return QStringLiteral("The settings file %1 could not be written. Velmoret keeps its settings until it quits, "
                              "and changes to settings will not be saved.")
            .arg(file);
    case SettingsTrouble::Kind::legacyRefused:
        return QStringLiteral("The old settings file %1 could not be read: %2. Its settings were not copied, so its "
                              "\u201cNever clean\u201d list is not applied; Velmoret tries again at the next start.")
            .arg(file, why);
    }
    return QString();
}
