/*
 * Works out which places under the home's Library belong to one application. Its identifier is
 * checked for shape and then against those of the other installed applications, and either check
 * can end the search with an empty list. Candidate rows are then collected from paths built on the
 * identifier, from paths built on the bundle's file name, and from folder listings matched by
 * pattern. A last pass keeps the rows that exist on disk and drops repeats, so the order of
 * collection is the order of the result.
 */
#include "services/applications.h"

#include "platform/folder_listing.h"

#include <QTextBoundaryFinder>

namespace Storage {

namespace {

QString nameWithoutExtension(const QString& path) {
    const QString file = lastPathComponent(path);
    const qsizetype dot = file.lastIndexOf(u'.');
    // A dot in first position does not start an extension: "Foo.bar.app" gives "Foo.bar", while
    // ".app" stays whole.
    return dot > 0 ? file.left(dot) : file;
}

// Counts graphemes, not UTF-16 units, so a letter with a combining accent is one character. The
// finder answers -1 past the end, which ends the loop and gives 0 for empty text.
int characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

// Another installed application whose identifier is this one's, or nests
// under it, or that this one nests under: the places could be either's.
bool identifierShared(const QString& lid, const QList<const AppRecord*>& others) {
    for (const AppRecord* other : others) {
        if (!other->bundleID) continue;
        const QString oid = other->bundleID->toLower();
        // The added dot limits the prefix test to whole parts: "com.foo" clashes with
        // "com.foo.helper" but not with "com.foobar". Only the other identifier is lowered here,
        // so `lid` must arrive in lower case.
        if (oid == lid || oid.startsWith(lid + u'.') || lid.startsWith(oid + u'.')) return true;
    }
    return false;
}

bool nameRowsAllowed(const QString& name, const QString& id, const QList<const AppRecord*>& others) {
    if (characterCount(name) < 2 || name.startsWith(u'.') || name.contains(u'/') || name == id) return false;
    for (const AppRecord* other : others) {
        // Compares bundle file names, not display names. Two bundles called "Foo.app" in different
        // folders both lose their name rows, since "Application Support/Foo" could be either's.
        if (nameWithoutExtension(other->url).compare(name, Qt::CaseInsensitive) == 0) return false;
    }
    return true;
}

struct MatchedFolder {
    const char* folder;
    const char* label;
    // A plain function pointer, so the lambdas in the table below cannot capture anything.
    bool (*matches)(const QString& name, const QString& id);
};

const MatchedFolder kMatchedFolders[] = {
    {"Preferences/ByHost", "Preferences",
     [](const QString& name, const QString& id) { return name.endsWith(u".plist") && name.startsWith(id + u'.'); }},
    {"Group Containers", "App group data",
     [](const QString& name, const QString& id) {
         // The identifier may be the whole name or sit at its start, end or middle, but dots must
         // bound it: for "com.foo", "group.com.foo" and "group.com.foo.shared" match and
         // "com.foobar" does not.
         return name == id || name.startsWith(id + u'.') || name.endsWith(u'.' + id) || name.contains(u'.' + id + u'.');
     }},
    {"LaunchAgents", "Launch agent",
     [](const QString& name, const QString& id) {
         return name == id + QStringLiteral(".plist") || (name.startsWith(id + u'.') && name.endsWith(u".plist"));
     }},
};

}  // namespace

const QSet<QString>& cachesHoldingData() {
    // Built on the first call and shared afterwards. The language makes that first initialisation
    // thread-safe, which matters because footprints are measured on several threads.
    static const QSet<QString> names{QStringLiteral("com.spotify.client"), QStringLiteral("com.raycast.macos"),
                                     QStringLiteral("MullvadBrowser"), QStringLiteral("Buzz")};
    return names;
}

bool isReverseDNS(const QString& text) {
    // Empty parts are kept so that "com..foo" and ".foo" show up as malformed in the loop below.
    const QStringList parts = text.split(u'.', Qt::KeepEmptyParts);
    if (parts.size() < 2) return false;
    for (const QString& part : parts) {
        if (part.isEmpty()) return false;
        for (const QChar c : part) {
            const char16_t u = c.unicode();
            // Explicit ranges, because QChar's own letter test would also accept letters outside
            // ASCII.
            const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                                 u == u'-' || u == u'_';
            if (!allowed) return false;
        }
    }
    return true;
}

QList<AppDataPlace> appDataPaths(const AppRecord& app, const QList<AppRecord>& installed) {
    // The identifier goes straight into the paths below. This check keeps out slashes and empty
    // parts, so a row cannot lead outside its Library folder.
    if (!app.bundleID || !isReverseDNS(*app.bundleID)) return {};
    const QString& id = *app.bundleID;
    QList<const AppRecord*> others;
    for (const AppRecord& other : installed) {
        // Applications are told apart by path. The application's own entry in `installed` is
        // skipped, but a second copy elsewhere with the same identifier counts as another owner
        // and empties the result.
        if (other.url != app.url) others.append(&other);
    }
    if (identifierShared(id.toLower(), others)) return {};

    const QString library = home() + QStringLiteral("/Library/");
    QList<AppDataPlace> rows;
    auto row = [&](const QString& relative, const char* label, bool disposable) {
        rows.append(AppDataPlace{library + relative, QString::fromLatin1(label), disposable});
    };
    // A listed name still gets its row, only without the disposable mark, so its cache is shown
    // but not pre-ticked.
    row(QStringLiteral("Caches/") + id, "Cache", !cachesHoldingData().contains(id));
    row(QStringLiteral("Caches/") + id + QStringLiteral(".ShipIt"), "Update cache", true);
    row(QStringLiteral("Logs/") + id, "Logs", true);
    row(QStringLiteral("HTTPStorages/") + id, "HTTP storage", true);
    row(QStringLiteral("Saved Application State/") + id + QStringLiteral(".savedState"), "Saved state", true);
    row(QStringLiteral("Preferences/") + id + QStringLiteral(".plist"), "Preferences", false);
    row(QStringLiteral("Preferences/") + id, "Preferences", false);
    row(QStringLiteral("Application Support/") + id, "App support", false);
    row(QStringLiteral("Containers/") + id, "Container", false);
    row(QStringLiteral("WebKit/") + id, "WebKit data", false);
    row(QStringLiteral("HTTPStorages/") + id + QStringLiteral(".binarycookies"), "Cookies", false);
    row(QStringLiteral("Cookies/") + id + QStringLiteral(".binarycookies"), "Cookies", false);
    row(QStringLiteral("Application Scripts/") + id, "App scripts", false);
    row(QStringLiteral("Autosave Information/") + id, "Autosave", false);

    const QString name = nameWithoutExtension(app.url);
    // When the name is refused, the identifier rows above still stand.
    if (nameRowsAllowed(name, id, others)) {
        row(QStringLiteral("Application Support/") + name, "App support", false);
        row(QStringLiteral("Caches/") + name, "Cache", !cachesHoldingData().contains(name));
        row(QStringLiteral("Logs/") + name, "Logs", true);
        row(QStringLiteral("Saved Application State/") + name + QStringLiteral(".savedState"), "Saved state", true);
    }

    for (const MatchedFolder& matched : kMatchedFolders) {
        const QString folder = library + QString::fromLatin1(matched.folder);
        // These folders have to be listed because the full file names cannot be built from the
        // identifier alone. Their matches are never marked disposable.
        for (const platform::FolderChild& child : platform::listFolder(folder)) {
            if (matched.matches(child.name, id))
                rows.append(AppDataPlace{child.path, QString::fromLatin1(matched.label), false});
        }
    }

    // A dangling link still counts as existing: lstat, not stat. Paths that
    // differ only in case name one place on a case-insensitive disk.
    QList<AppDataPlace> places;
    QSet<QString> kept;
    for (AppDataPlace& place : rows) {
        if (!FileIdentity::read(place.url)) continue;
        const QString key = place.url.toLower();
        // The first row for a path wins, with its label and flag. For "Com.Foo.app" with the
        // identifier "com.foo", the name row "Caches/Com.Foo" is dropped in favour of the earlier
        // "Caches/com.foo".
        if (kept.contains(key)) continue;
        kept.insert(key);
        places.append(std::move(place));
    }
    return places;
}

}  // namespace Storage
