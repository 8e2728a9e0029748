/*
 * Opening a bundle fixes its layout, reads the information dictionary, picks one .lproj folder and
 * loads that folder's strings. Past the initial folder check, a dictionary that is missing or
 * unreadable leaves the empty one in place instead of making the opening fail. The lookups then
 * work on the two dictionaries in memory and do not return to the disk.
 */
#include "platform/app_bundle.h"
#include "platform/file_name.h"

#include "platform/file_store.h"
#include "platform/folder_listing.h"

#include <QFile>
#include <QHash>
#include <QLocale>

namespace platform {

namespace {

// Information dictionaries and strings files are small; anything larger is
// not one.
PlistLimits bundleFileLimits() {
    PlistLimits limits;
    limits.maxBytes = 4 * 1024 * 1024;
    return limits;
}

// A property list whose top value is not a dictionary counts as unreadable, so what this returns
// can replace an empty dictionary directly.
std::optional<PlistValue> readDictionary(const QString& path) {
    auto value = readPropertyListFile(path, bundleFileLimits());
    if (!value || !value->dictionary()) return std::nullopt;
    return value;
}

// Older bundles name their localisations in English words.
QString legacyLocalizationName(const QString& language) {
    static const QHash<QString, QString> names{
        {QStringLiteral("en"), QStringLiteral("English")}, {QStringLiteral("de"), QStringLiteral("German")},
        {QStringLiteral("fr"), QStringLiteral("French")},  {QStringLiteral("es"), QStringLiteral("Spanish")},
        {QStringLiteral("it"), QStringLiteral("Italian")}, {QStringLiteral("ja"), QStringLiteral("Japanese")},
        {QStringLiteral("nl"), QStringLiteral("Dutch")},
    };
    return names.value(language);
}

// The names a localisation folder may carry for one language tag, best
// first: the full tag in either spelling, then the language alone.
QStringList namesFor(const QString& tag) {
    // For "de_CH" the list is "de-CH", "de_CH", "de", "German". A bare "de" appears three times
    // before "German", which costs repeated comparisons but does not change the match.
    QStringList names;
    const QString dashed = QString(tag).replace(u'_', u'-');
    names << dashed << QString(dashed).replace(u'-', u'_');
    const QString language = dashed.section(u'-', 0, 0);
    names << language;
    if (const QString legacy = legacyLocalizationName(language.toLower()); !legacy.isEmpty()) names << legacy;
    return names;
}

// One language runs through all its names before the next gets a turn: for "de-CH" then "fr", a
// German.lproj wins over an fr.lproj. The result is the folder's own spelling, not the tag's,
// because the caller builds a path from it and case can matter there.
QString bestLocalization(const QStringList& available, const QStringList& languages, const QString& development) {
    auto find = [&](const QString& tag) -> QString {
        for (const QString& name : namesFor(tag)) {
            for (const QString& localization : available) {
                if (localization.compare(name, Qt::CaseInsensitive) == 0) return localization;
            }
        }
        return {};
    };
    for (const QString& language : languages) {
        if (const QString found = find(language); !found.isEmpty()) return found;
    }
    // Reached when no preferred language fits. The development region goes through the same name
    // list, and "en" stands in when the bundle names none.
    return find(development.isEmpty() ? QStringLiteral("en") : development);
}

}  // namespace

QStringList AppBundle::preferredLanguages() { return QLocale::system().uiLanguages(); }

std::optional<AppBundle> AppBundle::open(const QString& path, const QStringList& languages) {
    if (!isFolder(path)) return std::nullopt;
    // The layout decides where the dictionary and translations live: a
    // Contents folder (the usual application), an old Resources folder, or
    // everything at the top (a flat bundle).
    AppBundle bundle;
    QString infoPath;
    QString resources;
    if (isFolder(path + QStringLiteral("/Contents"))) {
        infoPath = path + QStringLiteral("/Contents/Info.plist");
        resources = path + QStringLiteral("/Contents/Resources");
    } else if (isFolder(path + QStringLiteral("/Resources"))) {
        infoPath = path + QStringLiteral("/Resources/Info.plist");
        resources = path + QStringLiteral("/Resources");
    } else {
        infoPath = path + QStringLiteral("/Info.plist");
        resources = path;
    }
    if (auto info = readDictionary(infoPath)) bundle.info_ = std::move(*info);

    QStringList available;
    for (const FolderChild& child : listFolder(resources)) {
        // The six characters cut from the name are ".lproj", so "de.lproj" is offered as "de";
        // open() puts the suffix back when it builds the strings path.
        if (child.statError == 0 && S_ISDIR(child.st.st_mode) && child.extension() == u"lproj")
            available << child.name.chopped(6);
    }
    bundle.localization_ = bestLocalization(available, languages,
                                            bundle.info_.stringValue(u"CFBundleDevelopmentRegion").value_or(QString()));
    if (!bundle.localization_.isEmpty()) {
        if (auto strings =
                readDictionary(resources + u'/' + bundle.localization_ + QStringLiteral(".lproj/InfoPlist.strings")))
            bundle.translations_ = std::move(*strings);
    }
    return bundle;
}

std::optional<QString> AppBundle::localizedString(QStringView key) const {
    // The fallback works key by key, so a strings file that translates a few values leaves the
    // others to the information dictionary.
    if (auto translated = translations_.stringValue(key)) return translated;
    return info_.stringValue(key);
}

std::optional<QString> AppBundle::identifier() const { return info_.stringValue(u"CFBundleIdentifier"); }

}  // namespace platform
