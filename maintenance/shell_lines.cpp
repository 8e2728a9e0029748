#include "maintenance/task_behaviours.h"
#include "maintenance/task_environment.h"

#include "platform/small_file.h"
#include "platform/system_root.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace OptimizeTasks {

namespace {

// The shell start-up files, relative to the home folder, in reading order.
const char* const kStartupFiles[] = {
    ".zshrc", ".zprofile", ".bashrc", ".bash_profile", ".profile", ".config/fish/config.fish",
};

// A shell start-up file many times this size is no hand-written one.
constexpr qsizetype kStartupFileLimit = 64 * 1024 * 1024;

// The whole file as UTF-8 text; none when it is missing, unreadable, not
// valid UTF-8, or no regular file (a pipe in its place would never end).
std::optional<QString> readText(const QString& path) {
    const std::optional<QByteArray> bytes = platform::readSmallFile(path, kStartupFileLimit);
    if (!bytes) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

}  // namespace

std::optional<QString> applicationPathInLine(const QString& line) {
    qsizetype first = 0;
    while (first < line.size() && (line[first] == u' ' || line[first] == u'\t')) ++first;
    if (first < line.size() && line[first] == u'#') return std::nullopt;
    static const QRegularExpression application(QStringLiteral(R"(/Applications/[^"':]+?\.app)"));
    const QRegularExpressionMatch match = application.match(line);
    if (!match.hasMatch()) return std::nullopt;
    // A blank escaped for the shell is a blank of the path.
    return match.captured(0).replace(QStringLiteral("\\ "), QStringLiteral(" "));
}

OptimizeOutcome removedAppCommands() {
    QStringList notes;
    for (const char* file : kStartupFiles) {
        const QString name = QString::fromLatin1(file);
        const auto text = readText(homeItem(name));
        if (!text) continue;
        const QStringList lines = text->split(u'\n');
        for (qsizetype index = 0; index < lines.size(); ++index) {
            const auto application = applicationPathInLine(lines[index]);
            if (application && !itemExists(platform::systemPath(*application)))
                notes.append(QStringLiteral("~/%1:%2").arg(name).arg(index + 1));
        }
    }
    // Lines are only pointed out: the user edits their own start-up files.
    if (!notes.isEmpty())
        return OptimizeOutcome::skipped(QStringLiteral("Review these lines: ") + notes.join(QStringLiteral(", ")));
    return OptimizeOutcome::unchanged(QStringLiteral("No commands point to removed apps"));
}

}  // namespace OptimizeTasks
