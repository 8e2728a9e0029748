#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

// File names on Linux are any bytes but "/" and NUL, not text. A name is
// decoded so that it round-trips: valid UTF-8 becomes its characters, and
// every other byte 0xNN becomes the lone surrogate U+DC00 + 0xNN (0xDC80 to
// 0xDCFF). Qt's own encoders turn such surrogates into "?", so every path
// that reaches a system call goes through fileNameBytes(), and every name
// read from the system through fileNameText().
namespace platform {

QString fileNameText(std::string_view bytes);
inline QString fileNameText(const char* bytes) { return fileNameText(std::string_view(bytes)); }
inline QString fileNameText(const std::string& bytes) { return fileNameText(std::string_view(bytes)); }
inline QString fileNameText(const QByteArray& bytes) {
    return fileNameText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}
QByteArray fileNameBytes(const QString& text);
inline std::string fileNameString(const QString& text) { return fileNameBytes(text).toStdString(); }

// Whether `text` holds a byte that was not valid UTF-8.
bool hasEscapedBytes(const QString& text);

// The path with every symbolic link along it resolved, or none when it
// cannot be (a part of it is missing or unreadable).
std::optional<QString> resolvedFileName(const QString& path);

// The name as the screen shows it: each escaped byte as U+FFFD. Also the
// form that regular expressions and stored settings match against.
QString displayFileName(const QString& text);

}  // namespace platform
