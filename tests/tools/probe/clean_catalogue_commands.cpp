/*
 * Shows what a single catalogue probe discovers, without running a whole scan, and looks up
 * simulator names. clean-discover picks a probe function by its location name, lets it fill an
 * empty Discovery, then prints the rules followed by the issues. validationName turns the type
 * held in a rule's validation variant into a word; it stands outside the unnamed namespace, so
 * other files can use it too.
 */
#include "tests/tools/probe/commands.h"
#include "tests/tools/probe/rule_json.h"

#include "clean/engine/clean_probes.h"
#include "clean/engine/simulator_devices.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <variant>

namespace probe {

// The lambda is compiled once for each alternative of the variant, and `if constexpr` keeps the
// one matching return. There is no fallback, so a new alternative needs a line of its own here.
QString validationName(const CleanRule::Validation& validation) {
    return std::visit(
        [](const auto& value) -> QString {
            using Kind = std::decay_t<decltype(value)>;
            // `value` is a const reference, and is_same_v compares exactly; without the decay
            // above, none of these tests would match.
            if constexpr (std::is_same_v<Kind, CleanRule::Project>) return QStringLiteral("project");
            if constexpr (std::is_same_v<Kind, CleanRule::Simulator>) return QStringLiteral("simulator");
            if constexpr (std::is_same_v<Kind, CleanRule::Orphan>) return QStringLiteral("orphan");
            if constexpr (std::is_same_v<Kind, CleanRule::SystemLogs>) return QStringLiteral("systemLogs");
            if constexpr (std::is_same_v<Kind, CleanRule::File>) return QStringLiteral("file");
            if constexpr (std::is_same_v<Kind, CleanRule::UvCache>) return QStringLiteral("uvCache");
        },
        validation);
}

namespace {

// clean-discover LOCATION: the rules and issues one catalogue probe finds in
// the current home, one line each. Nothing is measured or removed.
int cleanDiscoverCommand(const QStringList& arguments) {
    using Probe = void (*)(CleanScanner::Discovery&);
    // Adding a location means a row here, and also its name in the usage message below and in the
    // table entry at the end of the file.
    const std::pair<const char*, Probe> probes[] = {
        {"app-caches", CleanScanner::Probes::appCaches},
        {"developer", CleanScanner::Probes::developer},
        {"trash", CleanScanner::Probes::trash},
        {"installers", CleanScanner::Probes::installers},
    };
    if (arguments.size() != 1) return usageError(QStringLiteral("clean-discover: one location"));
    for (const auto& [name, probe] : probes) {
        // The match is exact and case-sensitive, so "Trash" finds no probe.
        if (arguments[0] != QLatin1String(name)) continue;
        // Starts empty for the one probe that runs, which fills it through the reference.
        CleanScanner::Discovery discovery;
        probe(discovery);
        for (const CleanRule& rule : discovery.rules) {
            printJson({
                {QStringLiteral("url"), rule.url},
                {QStringLiteral("title"), rule.title},
                {QStringLiteral("group"), rawValue(rule.group)},
                {QStringLiteral("safety"), rawValue(rule.safety)},
                {QStringLiteral("bundleID"), optionalText(rule.bundleID)},
                {QStringLiteral("type"), optionalText(rule.type)},
                {QStringLiteral("validation"), validationName(rule.validation)},
            });
        }
        for (const CleanScanIssue& issue : discovery.issues) printJson({{QStringLiteral("issue"), issue.toJson()}});
        // Leaves after the matching probe, even when it found nothing; the line after the loop is
        // reached only for an unknown location.
        return 0;
    }
    return usageError(QStringLiteral("clean-discover: app-caches, developer, trash or installers"));
}

// simulator-name DEVICE: the display name of a shut-down simulator device.
int simulatorNameCommand(const QStringList& arguments) {
    if (arguments.size() != 1) return usageError(QStringLiteral("simulator-name: one device folder"));
    // Exits 0 whether or not a name was found; the "name" field carries the answer.
    printJson({{QStringLiteral("name"), optionalText(CleanScanner::simulatorName(arguments[0]))}});
    return 0;
}

}  // namespace

// The handler takes one location; the bars in the argument text separate the choices.
void addCleanCatalogueCommands(std::vector<Command>& commands) {
    commands.push_back({"clean-discover", "app-caches|developer|trash|installers", cleanDiscoverCommand});
    commands.push_back({"simulator-name", "DEVICE_FOLDER", simulatorNameCommand});
}

}  // namespace probe
