/*
 * Runs brew's check for outdated packages and turns the JSON it prints into lists of formulae and
 * casks, or into a message for the user. Control passes from load, which runs the process, to
 * fromOutput, which judges the exit status and cuts out the JSON, and on to decode, which checks
 * its structure. A result holds either the updates or an error text, never part of a list. The
 * name check and the removal of a single entry stand apart from this path and work without brew.
 */
#include "services/package_updates.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <algorithm>

namespace {

// The error of a failed check; its description is what the Updates page
// shows in its status line.
struct UpdateError {
    QString message;

    QString description() const {
        // A command that failed without printing anything has an empty message, and the general
        // sentence stands in for it.
        return message.isEmpty() ? QStringLiteral("Homebrew could not check for updates.") : message;
    }
};

PackageUpdates::Loaded failure(const UpdateError& error) { return {std::nullopt, error.description()}; }

QString unreadable(const QString& problem) {
    return QStringLiteral("The update list could not be read: %1").arg(problem);
}

// Decodes strictly, key by key in a fixed order, so that the first missing
// or mistyped key is the one reported.
class Decoder {
public:
    // Set once and then kept. While it is set, field() yields nothing and the array loops stop, so
    // the remaining calls fall through with default values that decode() throws away.
    std::optional<QString> error;

    // The path is the prefix of the key, either empty or ending in a dot: "formulae[0]." and
    // "name" are reported as "formulae[0].name is missing."
    std::optional<QJsonValue> field(const QJsonObject& object, const QString& path, const QString& key) {
        if (error) return std::nullopt;
        const auto found = object.constFind(key);
        if (found == object.constEnd()) {
            error = unreadable(QStringLiteral("%1%2 is missing.").arg(path, key));
            return std::nullopt;
        }
        return *found;
    }

    void mistyped(const QString& where, const char* expected) {
        if (!error) error = unreadable(QStringLiteral("%1 is not %2.").arg(where, QLatin1String(expected)));
    }

    QString string(const QJsonObject& object, const QString& path, const QString& key) {
        const std::optional<QJsonValue> value = field(object, path, key);
        if (!value) return {};
        if (!value->isString()) mistyped(path + key, "a string");
        return value->toString();
    }

    bool boolean(const QJsonObject& object, const QString& path, const QString& key) {
        const std::optional<QJsonValue> value = field(object, path, key);
        if (!value) return false;
        if (!value->isBool()) mistyped(path + key, "a Boolean");
        return value->toBool();
    }

    QStringList strings(const QJsonObject& object, const QString& path, const QString& key) {
        const std::optional<QJsonValue> value = field(object, path, key);
        if (!value) return {};
        if (!value->isArray()) {
            mistyped(path + key, "an array");
            return {};
        }
        QStringList result;
        const QJsonArray array = value->toArray();
        for (qsizetype i = 0; i < array.size() && !error; ++i) {
            // Names the exact element, as in "formulae[0].installed_versions[1] is not a string.";
            // the loop condition then ends the walk.
            if (!array[i].isString()) mistyped(QStringLiteral("%1%2[%3]").arg(path, key).arg(i), "a string");
            result.append(array[i].toString());
        }
        return result;
    }

    PackageUpdate package(const QJsonValue& value, const QString& where) {
        if (!value.isObject()) {
            mistyped(where, "an object");
            return {};
        }
        const QJsonObject object = value.toObject();
        const QString path = where + u'.';
        PackageUpdate update;
        // Each read checks for an earlier error by itself, so no test is needed between these
        // lines. Reordering them changes which problem is reported when there are several.
        update.name = string(object, path, QStringLiteral("name"));
        update.pinned = boolean(object, path, QStringLiteral("pinned"));
        update.installedVersions = strings(object, path, QStringLiteral("installed_versions"));
        update.currentVersion = string(object, path, QStringLiteral("current_version"));
        return update;
    }

    QList<PackageUpdate> packages(const QJsonObject& object, const QString& key) {
        // A top-level key has no prefix and is reported by its bare name.
        const std::optional<QJsonValue> value = field(object, QString(), key);
        if (!value) return {};
        if (!value->isArray()) {
            mistyped(key, "an array");
            return {};
        }
        QList<PackageUpdate> result;
        const QJsonArray array = value->toArray();
        for (qsizetype i = 0; i < array.size() && !error; ++i)
            result.append(package(array[i], QStringLiteral("%1[%2]").arg(key).arg(i)));
        return result;
    }
};

// Limited to ASCII, unlike QChar's own letter and digit tests, which also accept other scripts.
bool isAsciiLetterOrDigit(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// brew loads a formula or cask from a file when the name ends like one
// (".rb", ".json") or like a bottle archive, relative to its working folder:
// such a name is a path, not a package.
bool endsLikeAFile(const QString& lastPart) {
    // Case is ignored, so "tool.RB" counts as a file too.
    for (const char* suffix : {".rb", ".json", ".tar.gz"})
        if (lastPart.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) return true;
    return false;
}

}  // namespace

PackageUpdates::Loaded PackageUpdates::load(const QString& brew) {
    // brew may fetch from the network first; five minutes is ample for an
    // answer, and a brew that hangs must not hold the page for ever.
    constexpr double kAnswerTime = 300.0;
    const SystemCommand::Output output =
        SystemCommand::run(brew, {QStringLiteral("outdated"), QStringLiteral("--json=v2")}, kAnswerTime);
    // Tested before the status, so that a timeout gets its own message instead of whatever brew
    // had printed by then.
    if (output.timedOut)
        return failure(UpdateError{QStringLiteral("Homebrew did not answer within 5 minutes.")});
    return fromOutput(output);
}

PackageUpdates::Loaded PackageUpdates::fromOutput(const SystemCommand::Output& output) {
    // What brew printed becomes the message shown to the user.
    if (output.status != 0) return failure(UpdateError{output.text});
    // Keeps the span from the first to the last brace, so that lines printed around the JSON do
    // not break the parse. A closing brace that comes only before the first opening one leaves no
    // span and counts as no list.
    const qsizetype first = output.text.indexOf(u'{');
    const qsizetype last = output.text.lastIndexOf(u'}');
    if (first < 0 || last < 0 || last < first)
        return failure(UpdateError{QStringLiteral("Homebrew did not return an update list.")});
    return decode(output.text.mid(first, last - first + 1).toUtf8());
}

PackageUpdates::Loaded PackageUpdates::decode(const QByteArray& json) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // The offset counts bytes of the JSON passed in, which for a call from fromOutput() starts at
    // the first brace and not at the start of brew's output.
    if (parseError.error != QJsonParseError::NoError)
        return {std::nullopt,
                unreadable(QStringLiteral("%1 at offset %2.").arg(parseError.errorString()).arg(parseError.offset))};
    if (!document.isObject()) return {std::nullopt, unreadable(QStringLiteral("the top level is not an object."))};

    const QJsonObject object = document.object();
    Decoder decoder;
    PackageUpdates updates;
    updates.formulae = decoder.packages(object, QStringLiteral("formulae"));
    // After an error in the formulae this returns an empty list at once, so the first error stays
    // the one reported.
    updates.casks = decoder.packages(object, QStringLiteral("casks"));
    // One bad entry rejects both lists, so a caller never takes a partial list for a complete one.
    if (decoder.error) return {std::nullopt, *decoder.error};
    return {std::move(updates), QString()};
}

void PackageUpdates::remove(const QString& name, const QString& kind) {
    // The kind is the brew option: exactly "--formula" picks the formulae, and any other value
    // falls to the casks.
    QList<PackageUpdate>& list = kind == QStringLiteral("--formula") ? formulae : casks;
    list.removeIf([&name](const PackageUpdate& update) { return update.name == name; });
}

bool PackageUpdates::isValidName(const QString& name) {
    // Requiring a letter or digit first rules out names such as "--force", which a command line
    // would read as an option, and absolute paths.
    if (name.isEmpty() || !isAsciiLetterOrDigit(name.front().unicode())) return false;
    const bool allowed = std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return isAsciiLetterOrDigit(c.unicode()) || QStringView(u"@./_+-").contains(c);
    });
    if (!allowed) return false;
    // Empty parts are kept so that they can be refused: "a//b" and "a/" fail here, as does
    // "a/../b", while "user/tap/tool" passes.
    const QStringList parts = name.split(u'/', Qt::KeepEmptyParts);
    for (const QString& part : parts)
        if (part.isEmpty() || part == QStringLiteral(".") || part == QStringLiteral("..")) return false;
    return !endsLikeAFile(parts.last());
}
