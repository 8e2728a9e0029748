#include "services/whitelist.h"

#include "services/storage.h"

#include <QFile>
#include <QStringDecoder>

#include <fnmatch.h>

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

bool matches(const QString& pattern, const QString& path) {
    return ::fnmatch(QFile::encodeName(pattern).constData(), QFile::encodeName(path).constData(), 0) == 0;
}

}  // namespace

QString url() { return Storage::home() + QStringLiteral("/.config/tirn/whitelist"); }

QStringList parse(const QString& text, const QString& home) {
    QStringList result;
    for (const QString& line : lines(text)) {
        if (line.isEmpty()) continue;
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#')) continue;
        if (trimmed == QStringLiteral("~"))
            result.append(home);
        else if (trimmed.startsWith(QStringLiteral("~/")))
            result.append(home + trimmed.mid(1));
        else if (trimmed.startsWith(u'/'))
            result.append(trimmed);
    }
    return result;
}

QStringList patterns() {
    QFile file(url());
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return {};
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) return {};
    return parse(text, Storage::home());
}

bool protects(const QString& path, const QStringList& patterns) {
    for (QString pattern : patterns) {
        // "~/work/" means the folder "~/work", and "/" every absolute path;
        // taken literally, both would protect nothing.
        while (pattern.size() > 1 && pattern.endsWith(u'/')) pattern.chop(1);
        if (pattern == QStringLiteral("/")) {
            if (path.startsWith(u'/')) return true;
            continue;
        }
        if (matches(pattern, path)) return true;
        if (path.startsWith(pattern + u'/')) return true;
        if (pattern.startsWith(path + u'/')) return true;
        if (matches(pattern + QStringLiteral("/*"), path)) return true;
    }
    return false;
}

}  // namespace TirnWhitelist
