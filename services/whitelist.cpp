#include "services/whitelist.h"

#include "platform/file_identity.h"
#include "platform/file_name.h"
#include "platform/home.h"
#include "platform/small_file.h"
#include "services/storage.h"

#include <QDir>
#include <QHash>

#include <fnmatch.h>

#include <algorithm>
#include <climits>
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

// The spelling of a pattern with the links along its leading part
// resolved, each folder looked up once however many patterns lie in it.
class LinkResolver {
public:
    // `pattern` (cleaned, absolute) with the longest part of it that exists
    // resolved: the whole text, or of a pattern with wildcards the folders
    // before the component that holds the first one, whose text must stay as
    // written. `pattern` itself when nothing resolves.
    QString resolvedSpelling(const QString& pattern) {
        // A path longer than the system takes reaches nothing to resolve.
        if (!pattern.startsWith(u'/') || pattern.size() > PATH_MAX) return pattern;
        const qsizetype wildcard = firstWildcard(pattern);
        const qsizetype headEnd = wildcard < 0 ? pattern.size() : pattern.lastIndexOf(u'/', wildcard);
        if (headEnd <= 0) return pattern;
        const QString head = resolvedHead(pattern.left(headEnd));
        return QDir::cleanPath(head + u'/' + pattern.mid(headEnd));
    }

private:
    static qsizetype firstWildcard(const QString& pattern) {
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            const QChar c = pattern[i];
            if (c == u'*' || c == u'?' || c == u'[') return i;
        }
        return -1;
    }

    // `path` resolved as far as it exists, a name at a time on its resolved
    // folder, so that each entry of a long list costs one look at its last
    // name: a link there is followed to its end; a part that is missing or
    // cannot be read keeps its text.
    QString resolvedHead(const QString& path) {
        if (const auto known = resolved_.constFind(path); known != resolved_.constEnd()) return *known;
        // From the longest folder of `path` already resolved, if any.
        qsizetype done = path.lastIndexOf(u'/');
        while (done > 0 && !resolved_.contains(path.left(done))) done = path.lastIndexOf(u'/', done - 1);
        QString spelling = done > 0 ? resolved_.value(path.left(done)) : QString();
        while (done < path.size()) {
            const qsizetype next = path.indexOf(u'/', done + 1);
            const qsizetype end = next < 0 ? path.size() : next;
            if (spelling == QStringLiteral("/")) spelling.clear();
            spelling += QStringView(path).sliced(done, end - done);
            const std::optional<FileIdentity> identity = FileIdentity::read(spelling);
            if (identity && identity->isSymbolicLink()) {
                if (std::optional<QString> target = platform::resolvedFileName(spelling)) spelling = std::move(*target);
            }
            resolved_.insert(path.left(end), spelling);
            done = end;
        }
        return spelling;
    }

    QHash<QString, QString> resolved_;
};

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
    return withLinkSpellings(result);
}

QStringList withLinkSpellings(const QStringList& patterns) {
    const QString resolved = QDir::cleanPath(Storage::home());
    const QString given = platform::givenHomePath();
    const bool homeHasTwoNames = given != resolved && given.startsWith(u'/');
    LinkResolver links;
    QStringList result;
    result.reserve(patterns.size());
    for (const QString& pattern : patterns) {
        result.append(pattern);
        const QString cleanedPattern = cleaned(pattern);
        QString homeTwin;
        if (homeHasTwoNames) {
            if (const std::optional<QString> rest = restInside(cleanedPattern, given))
                homeTwin = resolved + *rest;
            else if (const std::optional<QString> rest = restInside(cleanedPattern, resolved))
                homeTwin = given + *rest;
            if (!homeTwin.isEmpty()) result.append(homeTwin);
        }
        const QString throughLinks = links.resolvedSpelling(cleanedPattern);
        if (throughLinks != cleanedPattern && throughLinks != homeTwin) result.append(throughLinks);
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
