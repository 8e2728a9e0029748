#pragma once

#include "platform/small_file.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

// The file of one settings domain: the JSON text of one object, read whole
// and replaced whole. JSON keeps the type of every value, so a bool reads
// back as a bool and a whole number as an int.
namespace SettingsFile {

// The most a settings file may hold: 256 MiB, far above any real settings.
// A "Never clean" list of a million entries of a hundred characters each
// takes about 110 MB; anything past the limit is not read (a file grown
// without end, a link to a device).
inline constexpr qsizetype maxBytes = qsizetype(256) * 1024 * 1024;

// What a settings file holds at one moment.
struct Look {
    enum class State {
        values,   // an object: `values`
        missing,  // no file: a fresh domain
        empty,    // no bytes, as a writer leaves a file it has cut short
        damaged,  // bytes that are not one JSON object
        refused,  // not read: `refusal` says why
    };
    State state = State::missing;
    QVariantMap values;
    // The file's stamp when it was read; none when nothing was read.
    std::optional<platform::FileStamp> stamp;
    platform::FileRefusal refusal;
};

// What `file` holds now (links followed). Nothing but a regular file of at
// most maxBytes is read, so a pipe or a device there never holds the
// program up.
Look look(const QString& file);

// The values a file's bytes hold; none when they are not one JSON object.
std::optional<QVariantMap> decode(const QByteArray& bytes);
QByteArray encode(const QVariantMap& values);

// How a copy of a damaged file may be kept.
enum class Keeping {
    // A file of its own: the copy is named to the user while the damaged
    // file stays at its name, where an edit in place (a shell's `>`, an
    // editor, a sync tool) would change a second name of one file with it.
    ownFile,
    // A second name of the same file (a hard link) will do: a new file is
    // renamed over the damaged one's name right after.
    beforeReplacing,
};

// Keeps a copy of the damaged `file` (no link: its caller has followed
// them) in its own folder, as "NAME.damaged-2025-01-31", then "-2" and so
// on, never over an earlier copy, and leaves the file at its name, so that
// no window ever reads it as missing. A copy beside it that already holds
// the same bytes is named instead of a new one, so that windows started on
// a file still damaged add none; one that is a second name of the file,
// left by a write that failed, is made a file of its own first when
// `keeping` asks for one. Where the copy is; empty when none could be
// kept.
QString keepCopy(const QString& file, Keeping keeping = Keeping::ownFile);

// Why a file was not read, in words that follow "could not be read: ".
QString refusalText(const platform::FileRefusal& refusal);

}  // namespace SettingsFile
