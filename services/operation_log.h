#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

// The only log of the system: what removals and maintenance runs did, item
// by item, in "Library/Logs/Velmoret/operations.log" of the home folder.
namespace OperationLog {

struct Entry {
    QString action;
    QString path;
    QString detail;
};

// Off when the environment variable TI_NO_OPLOG is exactly "1"; read at
// every use.
bool disabled();

// The log file, and the one older generation kept beside it.
QString url();
QString rotatedUrl();

// Writes the entry lines in one append; nothing for an empty list.
void write(const QString& source, const QString& run, const QList<Entry>& lines);

// Writes one whole session: start line, the body's entries, end line with
// the caller's counts. The body runs even while the log is off.
void session(const QString& source, std::int64_t items, std::int64_t bytes,
             const std::function<QList<Entry>()>& body);

// A new run id: eight lower-case hexadecimal digits.
QString makeRunId();

// The time stamp of a line: local time, "yyyy-MM-dd HH:mm:ss".
QString stamp();

// A path or detail as written in a line, escaped so that no file name can
// forge a line of its own or be read as another: "\" doubled; line feed,
// carriage return and tab as \n, \r, \t; other C0 controls and DEL as
// \xNN; C1 controls, U+2028, U+2029, the bidirectional format characters
// and stray surrogates as \uNNNN; each byte of a file name that was not
// UTF-8 as \xNN of that byte.
QString escaped(const QString& text);

// Rotation happens before an append to a file larger than this.
inline constexpr std::int64_t kRotationSize = 5242880;

}  // namespace OperationLog
