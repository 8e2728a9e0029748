/*
 * Finds application bundles under three roots and turns them into sorted records. Each root is
 * listed together with its plain subfolders, and a listed child becomes a record only if it is a
 * real folder that opens as a bundle. The bundle's own strings and the file dates then fill the
 * record. Records are gathered root by root, and the stable sort keeps that order among names that
 * compare equal.
 */
#include "services/applications.h"

#include "platform/app_bundle.h"
#include "platform/folder_listing.h"
#include "platform/item_dates.h"
#include "platform/system_root.h"
#include "services/finder_order.h"

#include <algorithm>
#include <vector>

namespace Storage {

namespace {

struct Root {
    QString path;
    QString location;
};

// A folder itself, as the listing saw it: a link to one is not.
bool listedAsFolder(const platform::FolderChild& child) { return child.statError == 0 && S_ISDIR(child.st.st_mode); }

// The root's visible children, then the visible children of its folders
// without an extension (such as Utilities), one level deep.
std::vector<platform::FolderChild> candidates(const QString& root) {
    std::vector<platform::FolderChild> result;
    std::vector<platform::FolderChild> nested;
    for (platform::FolderChild& child : platform::listFolder(root)) {
        if (child.name.startsWith(u'.')) continue;
        // Folders with an extension are not entered, so helper applications inside "Foo.app" are
        // not listed as installed.
        if (child.extension().isEmpty() && listedAsFolder(child)) {
            // The subfolder has to be listed before `child` is moved into the result below, which
            // leaves its path unspecified.
            for (platform::FolderChild& inner : platform::listFolder(child.path)) {
                if (!inner.name.startsWith(u'.')) nested.push_back(std::move(inner));
            }
        }
        // A plain folder such as Utilities is added here too; record() drops it later because its
        // extension is not "app".
        result.push_back(std::move(child));
    }
    // Nested children go behind the root's own, so of two applications with equal names the one
    // directly in the root comes first.
    std::move(nested.begin(), nested.end(), std::back_inserter(result));
    return result;
}

std::optional<AppRecord> record(const platform::FolderChild& candidate, const QString& location,
                                const QStringList& languages) {
    // A link to an application is not an installed application: only a
    // real folder counts.
    if (candidate.extension().toLower() != u"app" || !listedAsFolder(candidate)) return std::nullopt;
    // A folder named like an application that does not open as a bundle is left out without an
    // error.
    const auto bundle = platform::AppBundle::open(candidate.path, languages);
    if (!bundle) return std::nullopt;

    AppRecord app;
    app.url = candidate.path;
    // The display name is preferred, then the bundle name, then the file name without its
    // extension, so "Foo.app" without either key is called "Foo".
    app.name = bundle->localizedString(u"CFBundleDisplayName")
                   .value_or(bundle->localizedString(u"CFBundleName")
                                 .value_or(candidate.name.left(candidate.name.lastIndexOf(u'.'))));
    app.bundleID = bundle->identifier();
    app.version = bundle->localizedString(u"CFBundleShortVersionString").value_or(QStringLiteral("–"));
    app.location = location;
    // Taken from the listing's own stat rather than a new one, so the identity is that of the very
    // item tested as a folder above.
    app.identity = FileIdentity::fromStat(candidate.st);
    const platform::ItemDates dates = platform::readItemDates(candidate.path);
    app.installed = dates.added ? dates.added : dates.created;
    app.lastUsed = platform::applicationLastUsed(candidate.path);
    return app;
}

}  // namespace

QList<AppRecord> applications() {
    const Root roots[] = {
        {platform::systemPath(QStringLiteral("/Applications")), QStringLiteral("Applications")},
        {home() + QStringLiteral("/Applications"), QStringLiteral("User")},
        {platform::systemPath(QStringLiteral("/System/Applications")), QStringLiteral("System")},
    };
    // Read once here, so that every bundle is localised against the same language list.
    const QStringList languages = platform::AppBundle::preferredLanguages();
    QList<AppRecord> apps;
    for (const Root& root : roots) {
        for (const platform::FolderChild& candidate : candidates(root.path)) {
            if (auto app = record(candidate, root.location, languages)) apps.append(std::move(*app));
        }
    }
    std::stable_sort(apps.begin(), apps.end(),
                     [](const AppRecord& lhs, const AppRecord& rhs) { return FinderOrder::less(lhs.name, rhs.name); });
    return apps;
}

}  // namespace Storage
