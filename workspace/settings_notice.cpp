/*
 * Words a SettingsTrouble for the user, reading the record and changing nothing. settingsNotice()
 * gives whole sentences for the status line, while changeFailure() and unsavedReason() give
 * fragments, with no capital or full stop, that fit into the `why` of a further record. A refused
 * read can thus become the reason inside a notChanged notice, which settingsNotice() then words in
 * full. The kind decides which other fields are read, so whoever fills in the record must set
 * those its kind uses.
 */
#include "workspace/settings_notice.h"

#include "services/display_path.h"
#include "workspace/settings_file.h"

#include <QHash>

namespace {

// What happens to an entry added to "Never clean" that could not be saved:
// the only change that is ever kept for later.
const QString kKeptHere = QStringLiteral("Velmoret applies it in this window and saves it with the next change.");

// The Settings page's name for a setting, as its card is titled.
QString settingTitle(const QString& key) {
    // Built once, at the first call. The titles repeat the card titles given in settings_page.cpp,
    // so a card renamed there needs its new title here too.
    static const QHash<QString, QString> titles{
        {QStringLiteral("appearance"), QStringLiteral("Appearance")},
        {QStringLiteral("showAIEntry"), QStringLiteral("AI tools link")},
        {QStringLiteral("cleanRemoval"), QStringLiteral("When cleaning")},
        {QStringLiteral("includeInstallers"), QStringLiteral("Installer files")},
        {QStringLiteral("keepScreenOnMode"), QStringLiteral("Stay Awake keeps")},
        {QStringLiteral("cleanScreenSeconds"), QStringLiteral("Wipe Mode length")},
        {QStringLiteral("showMenuBar"), QStringLiteral("Menu bar")},
        {QStringLiteral("excludedPaths"), QStringLiteral("Never clean")},
    };
    // A key with no title is shown as it is, so the notice still names the setting.
    return titles.value(key, key);
}

}  // namespace

QString settingsNotice(const SettingsTrouble& trouble) {
    const QString file = DisplayPath::of(trouble.file);
    const QString kept = DisplayPath::of(trouble.kept);
    // The wording of the refusal, used for `refused` and `legacyRefused` alone. The other kinds
    // that give a reason take `trouble.why`, which arrives already worded; the two must not be
    // mixed up.
    const QString why = SettingsFile::refusalText(trouble.refusal);
    switch (trouble.kind) {
    case SettingsTrouble::Kind::refused:
        // At start the defaults stand in for the file, so the text has to warn that the exclusions
        // are not applied. Later the list read last still applies, and that warning would be
        // false.
        if (trouble.atStart)
            return QStringLiteral("The settings file %1 could not be read: %2. Velmoret started with the defaults, "
                                  "so the \u201cNever clean\u201d list is not applied until the file can be read. "
                                  "The file was left as it is; until it can be read, no setting can be changed, "
                                  "and entries added to \u201cNever clean\u201d are applied in this window and "
                                  "saved once it can be.")
                .arg(file, why);
        // Both values go into one arg() call, which fills the places in a single pass. With
        // chained calls, a path holding "%2" would have the reason put into it.
        return QStringLiteral("The settings file %1 could not be read: %2. Velmoret keeps the settings it read last "
                              "until the file can be read again; the file was left as it is. Until then no setting "
                              "can be changed, and entries added to \u201cNever clean\u201d are applied in this "
                              "window and saved once it can be read.")
            .arg(file, why);
    case SettingsTrouble::Kind::damagedAtStart:
        // With no copy kept, the text names the file still in place and what is blocked meanwhile;
        // otherwise it names the copy alone.
        if (trouble.kept.isEmpty())
            return QStringLiteral("The settings file %1 could not be read, so Velmoret started with the defaults. "
                                  "The file was left as it is; until it can be kept aside, no setting can be "
                                  "changed, and entries added to \u201cNever clean\u201d are applied in this window "
                                  "and saved once it can be.")
                .arg(file);
        return QStringLiteral("The settings file could not be read, so Velmoret started with the defaults. "
                              "The old file was kept as %1.")
            .arg(kept);
    case SettingsTrouble::Kind::rewritten:
        // An empty `kept` here means that there was nothing to copy, not, as for `damagedAtStart`,
        // that copying failed.
        if (trouble.kept.isEmpty())
            return QStringLiteral("The settings file %1 was empty, so it was written again with the settings read "
                                  "last and this change.")
                .arg(file);
        return QStringLiteral("The settings file %1 could not be read, so it was written again with the settings "
                              "read last and this change. The damaged file was kept as %2.")
            .arg(file, kept);
    case SettingsTrouble::Kind::notKept:
        return QStringLiteral("The settings file %1 could not be read and could not be kept aside, so it was left as "
                              "it is, and the entry added to \u201cNever clean\u201d could not be saved yet. "
                              "Velmoret keeps the settings it read last, applies the entry in this window and "
                              "saves it once the file can be kept aside.")
            .arg(file);
    case SettingsTrouble::Kind::notSaved:
        // The closing sentence is joined on after arg() has run, so it is not searched for places
        // to fill.
        return QStringLiteral("The settings file %1 could not be written: %2. The entry added to \u201cNever "
                              "clean\u201d could not be saved yet; ")
                   .arg(file, trouble.why) +
               kKeptHere;
    case SettingsTrouble::Kind::saved:
        return QStringLiteral("The settings changes kept in this window are saved in %1 now.").arg(file);
    case SettingsTrouble::Kind::savedUnsynced:
        return QStringLiteral("The settings were saved in %1, but the disk reported an error (%2): the change may not "
                              "survive a power cut.")
            .arg(file, trouble.why);
    case SettingsTrouble::Kind::lostAtQuit:
        return QStringLiteral("Some settings changes made in this window could not be saved in %1: %2. They are lost "
                              "now that Velmoret quits.")
            .arg(file, trouble.why);
    case SettingsTrouble::Kind::notChanged:
        // For the key "showMenuBar" and a `why` of "the settings file F could not be written (E)",
        // this gives: “Menu bar” was not changed: the settings file F could not be written (E).
        // Try again.
        return QStringLiteral("\u201c%1\u201d was not changed: %2. Try again.")
            .arg(settingTitle(trouble.key), trouble.why);
    case SettingsTrouble::Kind::notRemoved:
        // The entry is shown as a path, but `list` is printed as given, without settingTitle(), so
        // it must already hold the name the user knows.
        return QStringLiteral("%1 could not be removed from \u201c%2\u201d now: %3. Try again.")
            .arg(DisplayPath::of(trouble.entry), trouble.list, trouble.why);
    case SettingsTrouble::Kind::listNotStored:
        return QStringLiteral("The \u201c%1\u201d list could not be stored now: %2. Try again.")
            .arg(trouble.list, trouble.why);
    case SettingsTrouble::Kind::legacyNotCopied:
        return QStringLiteral("The old settings were not copied, because the settings file %1 could not be written: "
                              "%2. Their \u201cNever clean\u201d list is not applied; Velmoret tries again at the next "
                              "start.")
            .arg(file, trouble.why);
    // `file` is the old settings file here, whereas for `legacyNotCopied` it is the new one that
    // could not be written.
    case SettingsTrouble::Kind::legacyRefused:
        return QStringLiteral("The old settings file %1 could not be read: %2. Its settings were not copied, so its "
                              "\u201cNever clean\u201d list is not applied; Velmoret tries again at the next start.")
            .arg(file, why);
    }
    // Reached only by a value outside the enumerators, as every case returns. The switch has no
    // default, so a compiler that warns of unhandled enumerators can point to a new kind without a
    // text.
    return QString();
}

// The reason stands in brackets because the notice that takes this fragment already has a colon
// before it.
QString changeFailure(const SettingsTrouble& trouble) {
    const QString file = DisplayPath::of(trouble.file);
    switch (trouble.kind) {
    case SettingsTrouble::Kind::refused:
        return QStringLiteral("the settings file %1 could not be read (%2)")
            .arg(file, SettingsFile::refusalText(trouble.refusal));
    case SettingsTrouble::Kind::notKept:
        return QStringLiteral("the settings file %1 could not be read and could not be kept aside").arg(file);
    default:
        return QStringLiteral("the settings file %1 could not be written (%2)").arg(file, trouble.why);
    }
}

// Leaves the file unnamed: the `lostAtQuit` notice names it just before the colon, and "it" refers
// back to that.
QString unsavedReason(const SettingsTrouble& trouble) {
    switch (trouble.kind) {
    case SettingsTrouble::Kind::refused:
        return QStringLiteral("it could not be read: ") + SettingsFile::refusalText(trouble.refusal);
    // For `damagedAtStart` this wording fits only when `kept` is empty, the state in which changes
    // stay unsaved.
    case SettingsTrouble::Kind::damagedAtStart:
    case SettingsTrouble::Kind::notKept:
        return QStringLiteral("it could not be read and could not be kept aside");
    default:
        return trouble.why;
    }
}
