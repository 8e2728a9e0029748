#pragma once

#include <QString>

// The last `count` characters of `text` as a reader counts them: whole
// grapheme clusters, so an emoji, a flag or a letter with its combining
// marks is never cut in two. The whole text when it is shorter.
QString lastCharacters(const QString& text, qsizetype count);
