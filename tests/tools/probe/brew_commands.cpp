/*
 * Prints what the Homebrew services report, as one line of JSON per run. The text is put together
 * from templates instead of QJsonObject, so the fields keep the order written here. jsonString and
 * jsonBool supply the finished values, and the templates add no quotes around them. An absent brew
 * or a failed load in brew-outdated is an answer in the output, with exit code 0; wrong arguments
 * go to usageError().
 */
#include "tests/tools/probe/commands.h"
#include "tests/tools/probe/json_text.h"

#include "services/homebrew_installed.h"
#include "services/package_updates.h"
#include "services/system_command.h"

#include <algorithm>

namespace probe {

namespace {

// An empty list gives "[]", since joining nothing leaves only the brackets.
QString jsonStrings(const QStringList& texts) {
    QStringList quoted;
    for (const QString& text : texts) quoted.append(jsonString(text));
    return u'[' + quoted.join(u',') + u']';
}

// Writes one object per update, in the order of the list.
QString jsonUpdates(const QList<PackageUpdate>& updates) {
    QStringList objects;
    // All four values go into one arg() call, which fills the places in a single pass. With
    // chained calls, a name containing "%2" would have that part replaced by the next value.
    for (const PackageUpdate& update : updates)
        objects.append(QStringLiteral("{\"name\":%1,\"installedVersions\":%2,\"currentVersion\":%3,\"pinned\":%4}")
                           .arg(jsonString(update.name), jsonStrings(update.installedVersions),
                                jsonString(update.currentVersion), jsonBool(update.pinned)));
    return u'[' + objects.join(u',') + u']';
}

// brew-outdated [BREW]: the brew found, or the one named.
int brewOutdatedCommand(const QStringList& arguments) {
    if (arguments.size() > 1) return usageError(QStringLiteral("brew-outdated: at most one brew path"));
    // A path given by the caller is used as it stands; the search runs only without one.
    const std::optional<QString> brew = arguments.isEmpty() ? SystemCommand::homebrew() : arguments.first();
    if (!brew) {
        printLine(QStringLiteral("{\"brew\":null}"));
        return 0;
    }
    const PackageUpdates::Loaded loaded = PackageUpdates::load(*brew);
    // No updates object means the load failed, which differs from an object with empty lists; the
    // reason is then printed in place of the lists.
    if (!loaded.updates) {
        printLine(QStringLiteral("{\"brew\":%1,\"error\":%2}").arg(jsonString(*brew), jsonString(loaded.error)));
        return 0;
    }
    printLine(QStringLiteral("{\"brew\":%1,\"formulae\":%2,\"casks\":%3}")
                  .arg(jsonString(*brew), jsonUpdates(loaded.updates->formulae), jsonUpdates(loaded.updates->casks)));
    return 0;
}

// brew-check NAME...: whether each name may go into a brew command line.
int brewCheckCommand(const QStringList& arguments) {
    if (arguments.isEmpty()) return usageError(QStringLiteral("brew-check: no name"));
    QStringList entries;
    // The names become keys in the order given, and a name passed twice appears twice.
    for (const QString& name : arguments)
        entries.append(QStringLiteral("%1:%2").arg(jsonString(name), jsonBool(PackageUpdates::isValidName(name))));
    printLine(u'{' + entries.join(u',') + u'}');
    return 0;
}

// The brew named by "--brew PATH", or none when no brew is named; false when
// the arguments are anything else.
bool namedBrew(const QStringList& arguments, std::optional<QString>& brew) {
    // Leaves `brew` as the caller set it, so callers must pass an empty optional for "none named"
    // to hold.
    if (arguments.isEmpty()) return true;
    // Exactly two arguments are accepted, so "--brew" without a path is refused.
    if (arguments.size() != 2 || arguments[0] != QStringLiteral("--brew")) return false;
    brew = arguments[1];
    return true;
}

// brew-formulae [--brew PATH]: the formulae the brew found, or the one named, lists.
int brewFormulaeCommand(const QStringList& arguments) {
    std::optional<QString> brew;
    if (!namedBrew(arguments, brew)) return usageError(QStringLiteral("brew-formulae [--brew PATH]"));
    QStringList objects;
    // The overload without a path is left to find the brew by itself.
    const QList<InstalledCommandLineTool> installed = brew ? InstalledCommandLineTool::installedWithHomebrew(*brew)
                                                           : InstalledCommandLineTool::installedWithHomebrew();
    for (const InstalledCommandLineTool& tool : installed)
        objects.append(
            QStringLiteral("{\"name\":%1,\"versions\":%2}").arg(jsonString(tool.name), jsonStrings(tool.versions)));
    printLine(u'[' + objects.join(u',') + u']');
    return 0;
}

// brew-casks [--brew PATH]: the cask of each app, from the brew found or the one named.
int brewCasksCommand(const QStringList& arguments) {
    std::optional<QString> brew;
    if (!namedBrew(arguments, brew)) return usageError(QStringLiteral("brew-casks [--brew PATH]"));
    const QHash<QString, QString> tokens = brew ? HomebrewCasks::appTokens(*brew) : HomebrewCasks::appTokens();
    // The order of a QHash is arbitrary and can change from run to run; sorting the keys makes
    // equal data print equally. The sort goes by character code, so "Zed" comes before "alpha".
    QStringList apps = tokens.keys();
    std::sort(apps.begin(), apps.end());
    QStringList entries;
    // `tokens` is const, so the lookup returns a value and cannot insert one.
    for (const QString& app : apps) entries.append(QStringLiteral("%1:%2").arg(jsonString(app), jsonString(tokens[app])));
    printLine(u'{' + entries.join(u',') + u'}');
    return 0;
}

}  // namespace

// Command names must match what callers type; the argument text here and the usage messages in the
// handlers describe the same forms and need changing together.
void addBrewCommands(std::vector<Command>& commands) {
    commands.push_back({"brew-outdated", "[BREW]", brewOutdatedCommand});
    commands.push_back({"brew-check", "NAME...", brewCheckCommand});
    commands.push_back({"brew-formulae", "[--brew PATH]", brewFormulaeCommand});
    commands.push_back({"brew-casks", "[--brew PATH]", brewCasksCommand});
}

}  // namespace probe
