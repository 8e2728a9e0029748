#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The one way the system runs another program.
namespace SystemCommand {

struct Output {
    QString text;             // output and error as one stream, cleaned
    std::int32_t status = 1;  // exit code or signal number; 1 when the program failed to start
    bool timedOut = false;    // the time-out ended the program
};

// Runs `path` with `arguments` (no shell, no search path) and blocks until
// its output has ended and it has exited. Never called on the GUI thread.
Output run(const QString& path, const QStringList& arguments, std::optional<double> timeout = std::nullopt);

// The path of Homebrew's brew, or none; worked out anew at every call.
std::optional<QString> homebrew();

// The path of the desktop search's tracker3 (GNOME's file index), or none;
// worked out anew at every call.
std::optional<QString> tracker();

// Decoding and cleaning of a child's raw output: UTF-8 with invalid bytes
// replaced, CSI control sequences removed, white space trimmed at both ends.
QString cleanOutput(const QByteArray& bytes);

}  // namespace SystemCommand
