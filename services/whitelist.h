#pragma once

#include <QString>
#include <QStringList>

// The user whitelist: path patterns kept by hand in ".config/tirn/whitelist"
// of the home folder. Read, never written.
namespace TirnWhitelist {

QString url();

// The file's patterns, read afresh at every call; empty when the file is
// missing, unreadable or not valid UTF-8.
QStringList patterns();

// The patterns of a whitelist text (exposed for tests): one a line; blank
// and "#" lines dropped; "~" and "~/..." expanded against `home`; anything
// not absolute dropped.
QStringList parse(const QString& text, const QString& home);

// Whether `path` matches, lies inside, or holds something named by one of
// the patterns. A trailing "/" on a pattern is ignored, and "/" covers every
// absolute path.
bool protects(const QString& path, const QStringList& patterns);

}  // namespace TirnWhitelist
