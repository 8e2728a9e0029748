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
// part of it. Given through withLinkSpellings.
QStringList patterns();

// `patterns`, each followed by the other spellings of the place it names,
// so that a pattern written through a link protects the place the link
// leads to:
// - when it names the home folder or a place inside it, the same pattern
//   spelled through the home's other name: the home as HOME gives it (a
//   link, as a shell expands $HOME) and the resolved home every path of the
//   program is written with;
// - the pattern with the links of its leading part resolved: the longest
//   part of it that exists, and of a pattern with wildcards only the
//   folders before the component that holds the first one.
// The links are looked up here, once for the whole list, never when a path
// is compared. A pattern whose spellings are all the same stays alone.
QStringList withLinkSpellings(const QStringList& patterns);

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
