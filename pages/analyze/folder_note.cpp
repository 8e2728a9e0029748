/*
 * Turns a folder's path into a sentence from a JSON catalogue. The path finds a reference, the
 * reference splits into a string key and an optional name, and both are resolved in the reader's
 * language before the name is put into the sentence. Each step returns none on failure, and the
 * callers pass that on, so a note is either complete or absent. The lookup itself works on a
 * catalogue it is given; only the last function keeps one, for the whole process.
 */
#include "pages/analyze/folder_note.h"

#include "platform/app_bundle.h"
#include "platform/resource_bundle.h"
#include "services/storage.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <mutex>

namespace FolderNote {

namespace {

// All or nothing: a single value that is not a string rejects the table. A missing member arrives
// here as an undefined value, which is no object, and is rejected too.
std::optional<QHash<QString, QString>> stringTable(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    QHash<QString, QString> table;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString()) return std::nullopt;
        table.insert(it.key(), it.value().toString());
    }
    return table;
}

std::optional<QHash<QString, QHash<QString, QString>>> tableOfTables(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    QHash<QString, QHash<QString, QString>> tables;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        std::optional<QHash<QString, QString>> table = stringTable(it.value());
        if (!table) return std::nullopt;
        tables.insert(it.key(), std::move(*table));
    }
    return tables;
}

struct Languages {
    QString lang;
    QString base;
};

// "pt-BR" gives "pt-BR" and the base "pt"; "en" gives "en" twice. An empty list, or a first entry
// without any piece such as "-", falls back to "en" for the base.
Languages languagesOf(const QStringList& preferred) {
    Languages languages;
    languages.lang = preferred.isEmpty() ? QStringLiteral("en") : preferred.first();
    const QStringList pieces = languages.lang.split(u'-', Qt::SkipEmptyParts);
    languages.base = pieces.isEmpty() ? QStringLiteral("en") : pieces.first();
    return languages;
}

// Tries the full tag, the base and then "en", and takes the first one present, even if its text is
// empty. A table with only "de" gives none to a reader of "fr-CA".
std::optional<QString> localized(const QHash<QString, QHash<QString, QString>>& tables, const QString& key,
                                 const Languages& languages) {
    const auto table = tables.constFind(key);
    if (table == tables.constEnd() || table->isEmpty()) return std::nullopt;
    for (const QString& language : {languages.lang, languages.base, QStringLiteral("en")}) {
        if (const auto text = table->constFind(language); text != table->constEnd()) return *text;
    }
    return std::nullopt;
}

// The reference cut at its first "|" that ends a non-empty piece: the
// string key, and everything after that "|" (more "|" included) as the
// name reference, when not empty.
struct Reference {
    QString key;
    QString name;
};

// Leading bars are skipped, so "|a|lit:b|c" gives the key "a" and the name "lit:b|c". "a|" gives
// "a" with an empty name, the same as "a", and a reference of bars alone gives none.
std::optional<Reference> splitReference(const QString& reference) {
    qsizetype start = 0;
    while (start < reference.size() && reference[start] == u'|') ++start;
    if (start == reference.size()) return std::nullopt;
    const qsizetype bar = reference.indexOf(u'|', start);
    if (bar < 0) return Reference{reference.mid(start), {}};
    return Reference{reference.mid(start, bar - start), reference.mid(bar + 1)};
}

QString displayPath(const QString& path, const QString& home) {
    // The slash keeps a sibling out: with the home "/Users/a", the path "/Users/ab/x" stays as it
    // is while "/Users/a/x" becomes "~/x". The home folder itself is not shortened either.
    const QString prefix = home + u'/';
    if (!path.startsWith(prefix)) return path;
    return QStringLiteral("~/") + path.mid(prefix.size());
}

}  // namespace

std::optional<Catalog> Catalog::parse(const QByteArray& contents) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(contents, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject root = document.object();
    auto entries = stringTable(root.value(QStringLiteral("entries")));
    auto names = tableOfTables(root.value(QStringLiteral("names")));
    auto strings = tableOfTables(root.value(QStringLiteral("strings")));
    if (!entries || !names || !strings) return std::nullopt;
    return Catalog{std::move(*entries), std::move(*names), std::move(*strings)};
}

std::optional<QString> textFor(const QString& path, const QString& home, const QStringList& languages,
                               const Catalog& catalog) {
    auto reference = catalog.entries.constFind(displayPath(path, home));
    // A folder inside the home may also be listed under its absolute path; the "~/" form wins when
    // both exist.
    if (reference == catalog.entries.constEnd()) reference = catalog.entries.constFind(path);
    if (reference == catalog.entries.constEnd()) return std::nullopt;

    const Languages language = languagesOf(languages);
    const std::optional<Reference> parts = splitReference(*reference);
    if (!parts) return std::nullopt;
    std::optional<QString> text = localized(catalog.strings, parts->key, language);
    if (!text || parts->name.isEmpty()) return text;

    const QString literal = QStringLiteral("lit:");
    // A literal name is the same in every language, so "lit:Foo" gives "Foo" without a lookup.
    const std::optional<QString> name = parts->name.startsWith(literal)
                                            ? std::optional<QString>(parts->name.mid(literal.size()))
                                            : localized(catalog.names, parts->name, language);
    // Without its name the sentence would show a bare "{name}", so the whole note is dropped.
    if (!name) return std::nullopt;
    return text->replace(QStringLiteral("{name}"), *name, Qt::CaseSensitive);
}

std::optional<QString> text(const QString& path) {
    static std::once_flag loaded;
    static std::optional<Catalog> catalog;
    // Nothing writes the catalogue after this call, so later reads from several threads need no
    // lock. An early return also counts as done and leaves the catalogue empty.
    std::call_once(loaded, [] {
        const QString file = platform::resourceFile(QStringLiteral("FolderNotes"), QStringLiteral("json"));
        if (file.isEmpty()) return;
        QFile source(file);
        if (!source.open(QIODevice::ReadOnly)) return;
        catalog = Catalog::parse(source.readAll());
    });
    if (!catalog) return std::nullopt;
    return textFor(path, Storage::home(), platform::AppBundle::preferredLanguages(), *catalog);
}

}  // namespace FolderNote
