#pragma once

#include <QString>
#include <QStringList>

// The user whitelist: path patterns kept by hand in ".config/tirn/whitelist"
// of the home folder. Read, never written.
namespace TirnWhitelist {

QString url();

// The file's patterns, read afresh at every call, whole whatever its size;
// empty when the file is missing or unreadable. Bytes that are not UTF-8
// are decoded as file names are (platform/file_name.h), so such a line
// still names its path. A byte-order mark before the first line is not
// part of it. Given through withHomeSpellings.
QStringList patterns();

// `patterns`, each followed, when it names the home folder or a place
// inside it, by the same pattern spelled through the home's other name:
// the home as HOME gives it (a link, as a shell expands $HOME) and the
// resolved home every path of the program is written with. So a line
// written either way protects the same place. Unchanged when the two
// spellings are the same.
QStringList withHomeSpellings(const QStringList& patterns);

// The patterns of a whitelist text (exposed for tests): one a line; blank
// and "#" lines dropped; "~" and "~/..." expanded against `home`; anything
// not absolute dropped. A byte-order mark at the start is dropped.
QStringList parse(const QString& text, const QString& home);

// Whether `path` matches, lies inside, or holds something named by one of
// the patterns. Both are compared as QDir::cleanPath leaves them (a doubled
// or trailing "/" means nothing), "/" holds every absolute path, and a
// pattern with wildcards also protects every folder its text before the
// first wildcard could lead into, since a "*" matches "/" as well. A
// pattern is also read as the plain path it spells, so one that names an
// item whose name holds a "\" or a wildcard keeps that very item.
bool protects(const QString& path, const QStringList& patterns);

}  // namespace TirnWhitelist
