/*
 * Collects the names of the programs one user is running by walking the numbered folders of a
 * process table. Each folder's owner is checked first, then its comm and cmdline files are reduced
 * to one name, and the set merges processes that share it. Processes may end during the walk, so a
 * failed stat or read just skips that entry.
 */
#include "platform/tool_processes.h"

#include "platform/application_bundles.h"
#include "platform/file_name.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QByteArray readSmall(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(65536);
}

}  // namespace

QString toolName(const QByteArray& comm, const QByteArray& cmdline) {
    const QByteArray name = comm.trimmed();
    const qsizetype space = name.indexOf(' ');
    const QByteArray first = space < 0 ? name : name.left(space);
    // An interpreter's own name says little, so the script it runs is named instead: arguments
    // "node", "--inspect", "/opt/x/cli.js" give "cli.js".
    if (first != "node" && first != "nodejs") return fileNameText(first);
    const QList<QByteArray> arguments = cmdline.split('\0');
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QByteArray& argument = arguments[i];
        if (argument.isEmpty() || argument.startsWith('-')) continue;
        return fileNameText(argument.mid(argument.lastIndexOf('/') + 1));
    }
    return fileNameText(first);
}

QSet<QString> userToolNames(const QString& procRoot, unsigned uid) {
    QSet<QString> names;
    const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        entry.toLongLong(&number);
        // Other folders of the table, such as "sys", are not processes.
        if (!number) continue;
        const QString folder = procRoot + u'/' + entry;
        struct stat st {};
        if (::stat(platform::fileNameBytes(folder).constData(), &st) != 0 || st.st_uid != uid) continue;
        const QByteArray comm = readSmall(folder + QStringLiteral("/comm"));
        if (comm.trimmed().isEmpty()) continue;
        const QString name = toolName(comm, readSmall(folder + QStringLiteral("/cmdline")));
        if (!name.isEmpty()) names.insert(name);
    }
    return names;
}

QSet<QString> userToolNames() { return userToolNames(processTableRoot(), ::getuid()); }

}  // namespace platform
