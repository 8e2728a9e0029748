#pragma once

#include "platform/property_list.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace platform {

// An application bundle read the way the system reads one: the folder, its
// information dictionary (Contents/Info.plist; Resources/Info.plist in an
// old bundle; Info.plist at the top of a flat one) and the translations of that dictionary's values in the
// InfoPlist.strings of the localisation that best fits the user's
// languages. A bundle without an information dictionary still opens; its
// values are then absent.
class AppBundle {
public:
    // None when `path` cannot be opened as a folder. `languages` are the
    // user's preferred languages, best first, as BCP 47 tags ("de-CH").
    static std::optional<AppBundle> open(const QString& path, const QStringList& languages = preferredLanguages());

    // The user's preferred languages from the environment's locale.
    static QStringList preferredLanguages();

    // The information-dictionary value of `key` when it is a string, its
    // translation taking the place of the value where there is one.
    std::optional<QString> localizedString(QStringView key) const;
    // The bundle's identifier (CFBundleIdentifier) when it is a string.
    std::optional<QString> identifier() const;
    // The localisation whose translations are used ("de", "English"), or
    // empty when none fits or the bundle has none.
    const QString& localization() const { return localization_; }

private:
    PlistValue info_{PlistDictionary{}};
    PlistValue translations_{PlistDictionary{}};
    QString localization_;
};

}  // namespace platform
