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

// The characters that change the order in which the text after them is
// drawn: the Arabic letter mark, the left-to-right and right-to-left marks,
// embeddings, overrides and isolates (U+061C, U+200E, U+200F, U+202A to
// U+202E, U+2066 to U+2069). A name holding one can read as another:
// "rtl" U+202E "gpj.deb" reads "rtlbed.jpg".
bool isBidiFormatCharacter(char16_t c);

// A name or a text that holds names as the screen shows it, so that no name
// can pass for another: displayFileName's form, with each bidirectional
// format character written out as \uNNNN (lower case, as the operations
// log writes it).
QString visibleFileName(const QString& text);

// The file:// URI of an absolute path, made from the path's bytes: every
// byte but the unreserved ones and "/" percent-encoded, so that a name that
// is not UTF-8 reaches a file manager as the bytes it is.
QString fileUri(const QString& path);

// A path held in an environment variable, decoded as file names are; empty
// when the variable is unset.
QString environmentPath(const char* variable);

// A path that Qt's own file classes (QFile, QSaveFile, QSettings) reach
// without loss: `path` itself when it holds no escaped byte, else the same
// place through the descriptor of the folder named by the path up to its
// last escaped byte, kept open for the process's life. When no folder can
// carry it (missing, or the escaped byte is in the last name), a path that
// reaches nothing: never the lossy spelling. Only for the few places that
// must hand a path to such a class; everything else goes through
// fileNameBytes.
QString qtFilePath(const QString& path);

}  // namespace platform
