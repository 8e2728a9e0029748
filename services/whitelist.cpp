#include "services/whitelist.h"

#include "platform/file_name.h"
#include "platform/home.h"
#include "platform/small_file.h"
#include "services/storage.h"

#include <QDir>

#include <fnmatch.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace TirnWhitelist {

namespace {

bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// Splits on every line break; a carriage return followed by a line feed is
// one break.
QStringList lines(const QString& text) {
    QStringList result;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLineBreak(text[i])) continue;
        result.append(text.mid(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    result.append(text.mid(start));
    return result;
}

// The line breaks that are one byte in UTF-8 and can be no part of a
// longer sequence: a file can be cut into lines at these before decoding.
bool isByteLineBreak(char c) { return c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

void appendPattern(const QString& line, const QString& home, QStringList& patterns) {
    if (line.isEmpty()) return;
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u'#')) return;
    if (trimmed == QStringLiteral("~"))
        patterns.append(home);
    else if (trimmed.startsWith(QStringLiteral("~/")))
        patterns.append(home + trimmed.mid(1));
    else if (trimmed.startsWith(u'/'))
        patterns.append(trimmed);
}

// What follows `folder` in `path` ("" or "/..."), when `path` is that
// folder or lies inside it.
std::optional<QString> restInside(const QString& path, const QString& folder) {
    if (path == folder) return QString();
    if (folder != QStringLiteral("/") && path.startsWith(folder + u'/')) return path.mid(folder.size());
    return std::nullopt;
}

bool matches(const QString& pattern, const QString& path) {
    return ::fnmatch(platform::fileNameBytes(pattern).constData(), platform::fileNameBytes(path).constData(), 0) == 0;
}

// A pattern as a careless hand writes it: a doubled, trailing or "/./"
// slash means nothing. "/" stays "/".
QString cleaned(const QString& pattern) { return QDir::cleanPath(pattern); }

// The text of a pattern before its first wildcard that is not escaped,
// with its escapes undone; none when it has no wildcard.
std::optional<QString> literalPrefix(const QString& pattern) {
    QString prefix;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\\' && i + 1 < pattern.size()) {
            prefix.append(pattern[++i]);
            continue;
        }
        if (c == u'*' || c == u'?' || c == u'[') return prefix;
        prefix.append(c);
    }
    return std::nullopt;
}

// Whether `pattern`, read by fnmatch without FNM_PATHNAME (a "*" also
// matches "/"), could match `path` or something inside it: the text before
// its first wildcard and the path's folder form agree as far as both go.
bool couldMatchInside(const QString& pattern, const QString& path) {
    const std::optional<QString> prefix = literalPrefix(pattern);
    if (!prefix) return false;
    const QString folder = path + u'/';
    return prefix->startsWith(folder) || folder.startsWith(*prefix);
}

}  // namespace

QString url() { return Storage::home() + QStringLiteral("/.config/tirn/whitelist"); }

QStringList parse(const QString& text, const QString& home) {
    QStringList result;
    const QString body = text.startsWith(QChar(QChar::ByteOrderMark)) ? text.mid(1) : text;
    for (const QString& line : lines(body)) appendPattern(line, home, result);
    return result;
}

QStringList patterns() {
    const QString home = Storage::home();
    QStringList result;
    // Read a line at a time, so that a whitelist of any size protects what
    // it names and costs memory only for its patterns. Bytes that are not
    // UTF-8 are kept as file names keep them, so a line naming a Latin-1
    // path still protects that path and no line is lost; the breaks that
    // UTF-8 spells with several bytes are found once a line is decoded.
    QByteArray line;
    bool firstLine = true;
    const auto endLine = [&] {
        // Editors on other systems begin a UTF-8 file with a byte-order
        // mark; it is no part of the first line's path.
        if (std::exchange(firstLine, false) && line.startsWith(kUtf8ByteOrderMark))
            line.remove(0, qsizetype(sizeof kUtf8ByteOrderMark) - 1);
        if (line.isEmpty()) return;
        for (const QString& piece : lines(platform::fileNameText(line))) appendPattern(piece, home, result);
        line.clear();
    };
    // A FIFO or device in the file's place is never read: it would hold or
    // exhaust the app. It reads as unreadable, as a missing file does.
    const bool read = platform::readFilePieces(url(), [&](QByteArrayView piece) {
        const char* at = piece.begin();
        while (at != piece.end()) {
            const char* end = std::find_if(at, piece.end(), isByteLineBreak);
            line.append(at, end - at);
            if (end == piece.end()) break;
            endLine();
            at = end + 1;
        }
    });
    if (!read) return {};
    endLine();
    return withHomeSpellings(result);
}

QStringList withHomeSpellings(const QStringList& patterns) {
    const QString resolved = QDir::cleanPath(Storage::home());
    const QString given = platform::givenHomePath();
    if (given == resolved || !given.startsWith(u'/')) return patterns;
    QStringList result;
    result.reserve(patterns.size());
    for (const QString& pattern : patterns) {
        result.append(pattern);
        const QString cleanedPattern = cleaned(pattern);
        if (const std::optional<QString> rest = restInside(cleanedPattern, given))
            result.append(resolved + *rest);
        else if (const std::optional<QString> rest = restInside(cleanedPattern, resolved))
            result.append(given + *rest);
    }
    return result;
}

bool protects(const QString& path, const QStringList& patterns) {
    const QString item = QDir::cleanPath(path);
    for (const QString& written : patterns) {
        const QString pattern = cleaned(written);
        if (pattern.isEmpty()) continue;
        // The root holds everything.
        if (pattern == QStringLiteral("/")) {
            if (item.startsWith(u'/')) return true;
            continue;
        }
        // The pattern read as the plain path it spells: a name holding a
        // "\" (an escape to fnmatch) or a wildcard is still that name.
        if (item == pattern) return true;
        if (matches(pattern, item)) return true;
        if (item.startsWith(pattern + u'/')) return true;
        if (pattern.startsWith(item + u'/')) return true;
        if (matches(pattern + QStringLiteral("/*"), item)) return true;
        if (couldMatchInside(pattern, item)) return true;
    }
    return false;
}

}  // namespace TirnWhitelist
