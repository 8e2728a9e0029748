/*
 * Builds log lines and appends them to one file in the home folder, moving that file aside once it
 * has grown too large. A session draws a run id, writes its start line, runs the body, writes the
 * entries it returned and closes with an end line. Both public writers end in the same append,
 * which does the rotation and holds the lock. The lock is released between a session's appends, so
 * lines of other runs may fall between them; the run id tells them apart.
 */
#include "services/operation_log.h"

#include "services/byte_count.h"
#include "services/storage.h"

#include "platform/file_name.h"
#include "platform/file_store.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QUuid>

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace OperationLog {

namespace {

// Held from the size check through the append, so that no other thread of this process writes or
// rotates between those steps.
QMutex appendLock;

const QString kRule = QStringLiteral("==========");

void append(const QString& text) {
    if (disabled()) return;
    QMutexLocker locker(&appendLock);
    const QString path = url();
    // Every failure is ignored: the log never stops the work it records.
    platform::makeFolders(QFileInfo(path).path());
    // The size is tested before the write, so one append may carry the file past the limit. The
    // older generation goes first, to free its name for the rename.
    if (const auto size = platform::fileSize(path); size && *size > kRotationSize) {
        platform::removeFile(rotatedUrl());
        platform::renameFile(path, rotatedUrl());
    }
    platform::appendToFile(path, text.toUtf8());
}

// Gives "[time] [source run=id] action path (detail)", without the parentheses when there is no
// detail.
QString entryLine(const QString& time, const QString& source, const QString& run, const Entry& entry) {
    QString line = u'[' + time + QStringLiteral("] [") + source + QStringLiteral(" run=") + run + QStringLiteral("] ") +
                   entry.action + u' ' + escaped(entry.path);
    if (!entry.detail.isEmpty()) line += QStringLiteral(" (") + escaped(entry.detail) + u')';
    return line;
}

}  // namespace

bool disabled() {
    const char* value = std::getenv("TI_NO_OPLOG");
    return value && std::strcmp(value, "1") == 0;
}

QString url() { return Storage::home() + QStringLiteral("/Library/Logs/Velmoret/operations.log"); }

QString rotatedUrl() { return url() + QStringLiteral(".1"); }

// A UUID's text opens with a group of eight hexadecimal digits, so the cut ends just before the
// first hyphen.
QString makeRunId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower(); }

QString stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return QString::fromLatin1(text, static_cast<qsizetype>(length));
}

QString escaped(const QString& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    static constexpr char kLowerHex[] = "0123456789abcdef";
    QString out;
    out.reserve(text.size());
    const auto unicodeEscape = [&](char16_t code) {
        out.append(QLatin1String("\\u"));
        for (int shift = 12; shift >= 0; shift -= 4) out.append(QLatin1Char(kLowerHex[(code >> shift) & 0xF]));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t code = text[i].unicode();
        // A proper surrogate pair is copied whole, before the branches for lone surrogates can see
        // its halves; the second append steps past the low one.
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.append(text[i]);
            out.append(text[++i]);
        } else if (code == u'\\') {
            // Doubled, so that no name can spell an escape of its own.
            out.append(QLatin1String("\\\\"));
        } else if (code == u'\n') {
            out.append(QLatin1String("\\n"));
        } else if (code == u'\r') {
            out.append(QLatin1String("\\r"));
        } else if (code == u'\t') {
            out.append(QLatin1String("\\t"));
        } else if (code < 0x20 || code == 0x7F) {
            out.append(QLatin1String("\\x"));
            // The high half, then the low: escape, 0x1B, gives \x1B.
            out.append(QLatin1Char(kHex[code >> 4]));
            out.append(QLatin1Char(kHex[code & 0xF]));
        } else if (code >= 0xDC80 && code <= 0xDCFF) {
            // A byte of a file name that was not UTF-8, as the byte it was.
            out.append(QLatin1String("\\x"));
            out.append(QLatin1Char(kHex[(code - 0xDC00) >> 4]));
            out.append(QLatin1Char(kHex[(code - 0xDC00) & 0xF]));
        } else if ((code >= 0x80 && code <= 0x9F) || code == 0x2028 || code == 0x2029 || QChar::isSurrogate(code) ||
                   platform::isBidiFormatCharacter(code)) {
            // C1 controls (0x9B starts a terminal's control sequence), the
            // Unicode line and paragraph separators, any other lone
            // surrogate, and the characters that would reorder the rest of
            // the line ("rtl" U+202E "gpj.deb" reads "rtlbed.jpg").
            unicodeEscape(code);
        } else {
            out.append(QChar(code));
        }
    }
    return out;
}

void write(const QString& source, const QString& run, const QList<Entry>& lines) {
    if (disabled() || lines.isEmpty()) return;
    // One stamp serves all the entries of a call, so it tells when they were written, not when
    // each action happened.
    const QString time = stamp();
    QString text;
    for (const Entry& entry : lines) text += entryLine(time, source, run, entry) + u'\n';
    append(text);
}

void session(const QString& source, std::int64_t items, std::int64_t bytes,
             const std::function<QList<Entry>()>& body) {
    const QString run = makeRunId();
    append(QStringLiteral("# %1 %2 session started at %3 run=%4 %1\n").arg(kRule, source, stamp(), run));
    // The start line is already in the file when the body runs, so a run cut short in the body
    // still leaves a trace. A null body counts as one without entries.
    write(source, run, body ? body() : QList<Entry>{});
    append(QStringLiteral("# %1 %2 session ended at %3 run=%4, %5 items, %6 %1\n")
               .arg(kRule, source, stamp(), run, QString::number(items), ByteCount::file(bytes)));
}

}  // namespace OperationLog
