/*
 * Pulls single values out of texts the caller has already read: environments, process stat lines
 * and desktop files. Nothing here opens a file or keeps state, so calls need no order, and text
 * without the wanted value gives an empty optional. The stat parsers index the fields behind the
 * command name, and the desktop id is built on the environment lookup.
 */
#include "platform/linux/running_application_text.h"

#include <QList>

namespace platform::proc {

std::optional<QByteArray> environmentValue(const QByteArray& environ, const QByteArray& name) {
    // The '=' makes the whole name match: a search for APPDIR passes over APPDIR_OLD=x. A variable
    // set to nothing gives an empty value, not none.
    const QByteArray prefix = name + '=';
    for (const QByteArray& entry : environ.split('\0')) {
        if (entry.startsWith(prefix)) return entry.mid(prefix.size());
    }
    return std::nullopt;
}

std::optional<int> parentProcessId(const QByteArray& stat) {
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return std::nullopt;
    // After the name: state, then the parent's id.
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    if (fields.size() < 2) return std::nullopt;
    bool ok = false;
    const int parent = fields[1].toInt(&ok);
    // A parent of 0 is accepted: the first process has it.
    if (!ok || parent < 0) return std::nullopt;
    return parent;
}

namespace {

// The fields after the command name: [0] is field 3 (the state).
QList<QByteArray> fieldsAfterName(const QByteArray& stat) {
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return {};
    // For "12 (a) b) S 7" this leaves "S 7", so the state is [0] and the parent [1].
    return stat.mid(close + 1).simplified().split(' ');
}

}  // namespace

std::optional<char> processState(const QByteArray& stat) {
    const QList<QByteArray> fields = fieldsAfterName(stat);
    // Splitting empty text still gives one empty field, which the size test refuses.
    if (fields.isEmpty() || fields[0].size() != 1) return std::nullopt;
    return fields[0][0];
}

std::optional<quint64> startTime(const QByteArray& stat) {
    const QList<QByteArray> fields = fieldsAfterName(stat);
    if (fields.size() < 20) return std::nullopt;
    bool ok = false;
    // Field 22 of the line, counted from field 3: 22 - 3 = 19.
    const quint64 ticks = fields[19].toULongLong(&ok);
    if (!ok) return std::nullopt;
    return ticks;
}

std::optional<QString> desktopIdFromEnvironment(const QByteArray& environ, int pid) {
    if (const auto flatpak = environmentValue(environ, "FLATPAK_ID"); flatpak && !flatpak->isEmpty())
        return QString::fromUtf8(*flatpak);
    const auto launchedFile = environmentValue(environ, "GIO_LAUNCHED_DESKTOP_FILE");
    const auto launchedPid = environmentValue(environ, "GIO_LAUNCHED_DESKTOP_FILE_PID");
    if (!launchedFile || !launchedPid || *launchedPid != QByteArray::number(pid)) return std::nullopt;
    // Without a slash lastIndexOf gives -1, so the whole text is kept.
    QString name = QString::fromUtf8(launchedFile->mid(launchedFile->lastIndexOf('/') + 1));
    if (name.endsWith(QStringLiteral(".desktop"))) name.chop(8);
    if (name.isEmpty()) return std::nullopt;
    return name;
}

std::optional<QString> desktopEntryName(const QByteArray& desktopFile) {
    bool inEntry = false;
    for (const QByteArray& rawLine : desktopFile.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry) continue;
        const qsizetype equals = line.indexOf('=');
        // The exact key passes over translations such as "Name[de]".
        if (equals < 0 || line.left(equals).trimmed() != "Name") continue;
        const QString name = QString::fromUtf8(line.mid(equals + 1).trimmed());
        if (!name.isEmpty()) return name;
    }
    return std::nullopt;
}

}  // namespace platform::proc
