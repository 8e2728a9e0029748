#pragma once

// A scratch folder for the targets whose parser reads a file by path: each
// input is written to a file there, then read back through the real reader.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

namespace fuzz {

inline const QString& scratch() {
    static QTemporaryDir folder;
    if (!folder.isValid()) std::abort();
    static const QString path = folder.path();
    return path;
}

// Writes `contents` to `relative` inside the scratch folder, creating its
// folders; returns the full path.
inline QString write(const QString& relative, const QByteArray& contents) {
    const QString path = scratch() + u'/' + relative;
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        std::abort();
    return path;
}

// The input split at its first "\n--\n": the main file and a second one.
inline std::pair<QByteArray, QByteArray> split(const QByteArray& input) {
    static const QByteArray mark = QByteArrayLiteral("\n--\n");
    const qsizetype at = input.indexOf(mark);
    if (at < 0) return {input, QByteArray()};
    return {input.left(at), input.mid(at + mark.size())};
}

}  // namespace fuzz
