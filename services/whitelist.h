#pragma once

#include <QString>
#include <QStringList>

// The user whitelist: path patterns kept by hand in ".config/tirn/whitelist"
// of the home folder. Read, never written.
namespace TirnWhitelist {

QString url();

// The file's patterns, read afresh at every call; empty when the file is
// missing or unreadable. Bytes that are not UTF-8 are decoded as file names
// are (platform/file_name.h), so such a line still names its path.
QStringList patterns();

// The patterns of a whitelist text (exposed for tests): one a line; blank
// and "#" lines dropped; "~" and "~/..." expanded against `home`; anything
// not absolute dropped.
QStringList parse(const QString& text, const QString& home);

// Whether `path` matches, lies inside, or holds something named by one of
// the patterns. Both are compared as QDir::cleanPath leaves them (a doubled
// or trailing "/" means nothing), "/" holds every absolute path, and a
// pattern with wildcards also protects every folder its text before the
// first wildcard could lead into, since a "*" matches "/" as well.
bool protects(const QString& path, const QStringList& patterns);

}  // namespace TirnWhitelist
