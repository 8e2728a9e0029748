/*
 * Prints what the application, startup and property-list services report, as JSON for a caller to
 * read. Each handler first checks its argument count and returns the result of usageError() when
 * it is wrong, then calls the service and hands the records to printJson. The two commands about a
 * single app find it in a fresh listing and pass that whole listing on to the service with it.
 * addAppsCommands is the way in: the handlers are local to this file and are reached through the
 * table it fills.
 */
#include "tests/tools/probe/commands.h"

#include "platform/property_list.h"
#include "services/applications.h"
#include "services/startup_record.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace probe {

namespace {

// Converts to UTC first, so output does not depend on the machine's time zone: 14:00 at UTC+2 is
// written as 12:00:00.000Z. A missing date becomes JSON null, which keeps the key in the line.
QJsonValue optionalDate(const std::optional<QDateTime>& date) {
    return date ? QJsonValue(date->toUTC().toString(Qt::ISODateWithMs)) : QJsonValue();
}

// The listed application at PATH; null when the listing has none there.
const AppRecord* findApp(const QList<AppRecord>& installed, const QString& path) {
    // Trailing slashes are dropped because the comparison below is exact: "/Applications/A.app//"
    // is looked up as "/Applications/A.app". The size test keeps a bare "/" from being cut to an
    // empty string.
    QString wanted = path;
    while (wanted.size() > 1 && wanted.endsWith(u'/')) wanted.chop(1);
    for (const AppRecord& app : installed) {
        // The pointer leads into the caller's list, so that list must outlive it and stay
        // unchanged while it is used.
        if (app.url == wanted) return &app;
    }
    return nullptr;
}

// apps: one line per installed application.
int appsCommand(const QStringList& arguments) {
    if (!arguments.isEmpty()) return usageError(QStringLiteral("apps takes no arguments"));
    // An empty listing prints nothing and still counts as success.
    for (const AppRecord& app : Storage::applications()) {
        printJson({
            {QStringLiteral("url"), app.url},
            {QStringLiteral("name"), app.name},
            {QStringLiteral("bundleID"), optionalText(app.bundleID)},
            {QStringLiteral("version"), app.version},
            {QStringLiteral("location"), app.location},
            {QStringLiteral("installed"), optionalDate(app.installed)},
            {QStringLiteral("lastUsed"), optionalDate(app.lastUsed)},
        });
    }
    return 0;
}

// app-footprint PATH: the footprint and the data places of one listed app.
int appFootprintCommand(const QStringList& arguments) {
    if (arguments.size() != 1) return usageError(QStringLiteral("app-footprint: one application path"));
    // Held in a local because `app` points into it, and because both service calls below take the
    // same listing.
    const QList<AppRecord> installed = Storage::applications();
    const AppRecord* app = findApp(installed, arguments[0]);
    // A path that is not listed is answered like a wrong argument, before anything is printed.
    if (!app) return usageError(QStringLiteral("no listed application at %1").arg(arguments[0]));
    QJsonArray places;
    for (const auto& place : Storage::appDataPaths(*app, installed)) {
        places.append(QJsonObject{{QStringLiteral("path"), place.url},
                                  {QStringLiteral("group"), place.group},
                                  {QStringLiteral("disposable"), place.disposable}});
    }
    const AppFootprint footprint = Storage::appFootprint(*app, installed);
    // Byte counts go through double, which is exact for whole numbers up to 2^53.
    printJson({
        {QStringLiteral("bundle"), static_cast<double>(footprint.bundle)},
        {QStringLiteral("data"), static_cast<double>(footprint.data)},
        {QStringLiteral("partial"), footprint.partial},
        {QStringLiteral("places"), places},
    });
    return 0;
}

// app-leftovers PATH: the measured data entries of the removal review.
int appLeftoversCommand(const QStringList& arguments) {
    if (arguments.size() != 1) return usageError(QStringLiteral("app-leftovers: one application path"));
    // Must stay alive through the loop below, as `app` is a pointer into it.
    const QList<AppRecord> installed = Storage::applications();
    const AppRecord* app = findApp(installed, arguments[0]);
    if (!app) return usageError(QStringLiteral("no listed application at %1").arg(arguments[0]));
    for (const DiskEntry& entry : Storage::appLeftovers(*app, installed)) {
        printJson({
            {QStringLiteral("path"), entry.url},
            {QStringLiteral("group"), entry.group},
            {QStringLiteral("bytes"), static_cast<double>(entry.bytes)},
            {QStringLiteral("partial"), entry.partial},
            {QStringLiteral("preselected"), entry.preselected},
        });
    }
    return 0;
}

// startup: one line per launch agent or daemon.
int startupCommand(const QStringList& arguments) {
    if (!arguments.isEmpty()) return usageError(QStringLiteral("startup takes no arguments"));
    for (const StartupRecord& record : StartupRecord::discover()) {
        printJson({
            {QStringLiteral("path"), record.path},
            {QStringLiteral("label"), record.label},
            {QStringLiteral("scope"), record.scope},
            {QStringLiteral("program"), record.program},
        });
    }
    return 0;
}

// Tries the variant's alternatives one after another and calls itself for the members of arrays
// and dictionaries, so the depth of the calls follows the nesting of the value. A type added to
// the variant needs its own branch before the dictionary at the end.
QJsonValue toJson(const platform::PlistValue& value) {
    using namespace platform;
    // get_if matches the stored type exactly, so a boolean is never taken for an integer. For
    // signed integers the bound is 2^53, exclusive: 9007199254740991 is written as a number,
    // 9007199254740992 as text. Converting before abs() also spares the smallest 64-bit integer,
    // whose absolute value would not fit its own type.
    const auto& data = value.data;
    if (const auto* flag = std::get_if<bool>(&data)) return *flag;
    // Integers beyond a double's exact range are written as text.
    if (const auto* number = std::get_if<std::int64_t>(&data))
        return std::abs(static_cast<double>(*number)) < 9007199254740992.0 ? QJsonValue(static_cast<double>(*number))
                                                                           : QJsonValue(QString::number(*number));
    // Text whatever the size: an unsigned 5 gives "5", while a signed 5 gives the number 5.
    if (const auto* big = std::get_if<std::uint64_t>(&data)) return QString::number(*big);
    // JSON has no infinity or NaN, so those are written as text.
    if (const auto* real = std::get_if<double>(&data))
        return std::isfinite(*real) ? QJsonValue(*real) : QJsonValue(QString::number(*real));
    // Dates, data and UIDs have no JSON type of their own; a one-key object names the type, so
    // they can be told from plain strings.
    if (const auto* date = std::get_if<PlistDate>(&data))
        return QJsonObject{{QStringLiteral("date"), date->toDateTime().toString(Qt::ISODate)}};
    if (const auto* bytes = std::get_if<QByteArray>(&data))
        return QJsonObject{{QStringLiteral("data"), QString::fromLatin1(bytes->toBase64())}};
    if (const auto* text = std::get_if<QString>(&data)) return *text;
    if (const auto* uid = std::get_if<PlistUid>(&data))
        return QJsonObject{{QStringLiteral("uid"), QString::number(uid->value)}};
    if (const auto* items = std::get_if<PlistArray>(&data)) {
        QJsonArray array;
        for (const auto& item : *items) array.append(toJson(item));
        return array;
    }
    // QJsonObject keeps its keys sorted, so the order of the dictionary is not carried over, and a
    // repeated key keeps its last value. std::get throws when the value holds some other type.
    QJsonObject object;
    for (const auto& member : std::get<PlistDictionary>(data)) object.insert(member.key, toJson(member.value));
    return object;
}

// plist PATH: the file read by the property-list reader, as JSON, or null.
int plistCommand(const QStringList& arguments) {
    if (arguments.size() != 1) return usageError(QStringLiteral("plist: one file"));
    // {"value": ...} when read; {"value": null, "refused": REASON} when not,
    // the reason one of "malformed", "over a limit", "unreadable", "not a
    // regular file".
    const platform::PlistRead read = platform::inspectPropertyListFile(arguments[0]);
    QJsonObject out{{QStringLiteral("value"), read.value ? toJson(*read.value) : QJsonValue()}};
    if (!read.value) out.insert(QStringLiteral("refused"), platform::rawValue(read.refusal));
    printJson(out);
    // The JSON is printed in both cases; the exit code repeats whether there was a value.
    return read.value ? 0 : 1;
}

}  // namespace

// Appends to the shared table without touching what is there. The second field describes the
// arguments; the handlers do the checking.
void addAppsCommands(std::vector<Command>& commands) {
    commands.push_back({"apps", "", appsCommand});
    commands.push_back({"app-footprint", "PATH", appFootprintCommand});
    commands.push_back({"app-leftovers", "PATH", appLeftoversCommand});
    commands.push_back({"startup", "", startupCommand});
    commands.push_back({"plist", "PATH", plistCommand});
}

}  // namespace probe
