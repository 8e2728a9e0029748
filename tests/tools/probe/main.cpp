/*
 * Holds the entry point and the output helpers the commands share. main collects the commands from
 * their groups, takes global options off the front of the arguments, then finds the command by
 * name and returns its status as the exit status.
 */
#include "tests/tools/probe/commands.h"

#include "platform/file_name.h"
#include "platform/system_root.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>

#include <cstdio>

namespace probe {

void printLine(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    // Writes by length, so a NUL character inside the text doesn't cut the line short.
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

void printJson(const QJsonObject& object) {
    printLine(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

// Always returns 2, so a command can report and leave in one return statement.
int usageError(const QString& message) {
    std::fprintf(stderr, "velmoret-probe: %s\n", qPrintable(message));
    return 2;
}

}  // namespace probe

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<probe::Command> commands;
    probe::addServicesCommands(commands);
    probe::addBrewCommands(commands);
    probe::addDeviceCommands(commands);
    probe::addStorageCommands(commands);
    probe::addSamplingCommands(commands);
    probe::addAppsCommands(commands);
    probe::addMaintenanceCommands(commands);
    probe::addCleanCommands(commands);
    probe::addCleanCatalogueCommands(commands);
    probe::addCleanWalkCommands(commands);
    probe::addCleanRemovalCommands(commands);

    // Decoded as file names are, so that a path argument names any file.
    QStringList arguments;
    // Works from argv itself, because the decoding needs the raw bytes.
    for (int i = 1; i < argc; ++i) arguments.append(platform::fileNameText(argv[i]));
    // Global options stand before the command.
    while (!arguments.isEmpty() && arguments.first() == QLatin1String("--sysroot")) {
        // The option may be repeated, and setSystemRoot is then called once for each folder, in
        // order. This happens before a command is looked up, so the root is in place when it runs.
        arguments.removeFirst();
        if (arguments.isEmpty() || arguments.first().isEmpty())
            return probe::usageError(QStringLiteral("--sysroot needs a folder"));
        // The prefix of every system folder ("/Applications", "/Library/…").
        platform::testing::setSystemRoot(QFileInfo(arguments.takeFirst()).absoluteFilePath());
    }
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: velmoret-probe [--sysroot DIR] COMMAND ...\n");
        for (const auto& command : commands) std::fprintf(stderr, "  %s %s\n", command.name, command.usage);
        return 2;
    }
    const QString name = arguments.takeFirst();
    for (const auto& command : commands) {
        // The command sees only what follows its name, as the name has been taken off the list.
        if (name == QLatin1String(command.name)) return command.run(arguments);
    }
    return probe::usageError(QStringLiteral("unknown command %1").arg(name));
}
