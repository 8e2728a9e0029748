#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// A sentence on what a well-known folder holds and whether it may go, looked
// up in the catalogue "FolderNotes.json" of the resource bundle in the
// user's language.
namespace FolderNote {

// The decoded catalogue. Folder keys ("~/Library/Caches" or an absolute
// path) map to references: a string key, optionally followed by "|" and a
// name reference ("lit:" and the name itself, or a key of `names`).
struct Catalog {
    QHash<QString, QString> entries;
    QHash<QString, QHash<QString, QString>> names;    // name reference -> language -> name
    QHash<QString, QHash<QString, QString>> strings;  // string key -> language -> text with "{name}"

    // The catalogue of a file's contents, or none when it is not a JSON
    // object holding all three members with exactly these types.
    static std::optional<Catalog> parse(const QByteArray& contents);
};

// The note for the folder at `path`: looked up by its "~/" form inside
// `home`, then by the absolute path; in the first of `languages`, its base
// language, then "en". None when anything along the way is missing.
std::optional<QString> textFor(const QString& path, const QString& home, const QStringList& languages,
                               const Catalog& catalog);

// The note for `path` from the shipped catalogue, in the user's languages.
// The catalogue is read once per process, on the first call from any
// thread; a catalogue that fails to load gives no notes for good.
std::optional<QString> text(const QString& path);

}  // namespace FolderNote
