#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <functional>
#include <optional>

namespace probe {

// A command gets its arguments (without the program and command names) and
// returns the exit status; it prints its JSON on standard output.
struct Command {
    const char* name;
    const char* usage;
    std::function<int(const QStringList& arguments)> run;
};

// Each group of commands lives in a file of its own and adds itself here.
void addServicesCommands(std::vector<Command>& commands);
void addBrewCommands(std::vector<Command>& commands);
void addDeviceCommands(std::vector<Command>& commands);
void addStorageCommands(std::vector<Command>& commands);
void addSamplingCommands(std::vector<Command>& commands);
void addAppsCommands(std::vector<Command>& commands);
void addMaintenanceCommands(std::vector<Command>& commands);
void addCleanCommands(std::vector<Command>& commands);
void addCleanCatalogueCommands(std::vector<Command>& commands);
void addCleanWalkCommands(std::vector<Command>& commands);
void addCleanRemovalCommands(std::vector<Command>& commands);

// Prints a line on standard output (UTF-8).
void printLine(const QString& line);
// Prints an object as one line of compact JSON.
void printJson(const QJsonObject& object);
// The text, or null.
inline QJsonValue optionalText(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(); }
// Prints a usage error on standard error and returns 2.
int usageError(const QString& message);

}  // namespace probe
