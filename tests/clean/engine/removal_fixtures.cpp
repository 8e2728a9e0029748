#include "tests/clean/engine/removal_fixtures.h"

#include "platform/file_identity.h"
#include "services/operation_log.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/plist_writer.h"

#include <QFile>
#include <QRegularExpression>

namespace removaltest {

FakeTools::FakeTools() {
    // The callback captures this, so the object has to stay where it is until its destructor
    // clears the runner; copying is deleted for the same reason.
    platform::testing::setProcessRunner([this](const platform::ProcessRequest& request) {
        // Recorded before the lookup, so a request for a program without an answer can still be
        // found by requestsTo.
        requests_.append(request);
        const auto found = answers_.constFind(request.program);
        if (found == answers_.constEnd())
            return platform::ProcessResult{{}, 1, QStringLiteral("%1 is not faked").arg(request.program)};
        return *found;
    });
}

FakeTools::~FakeTools() { platform::testing::clearProcessRunner(); }

void FakeTools::answer(const QString& program, const QByteArray& output, int status) {
    // A second answer for the same program replaces the first. A non-zero status here still means
    // the tool ran, as no error text is set.
    answers_.insert(program, platform::ProcessResult{output, status, std::nullopt});
}

QList<platform::ProcessRequest> FakeTools::requestsTo(const QString& program) const {
    QList<platform::ProcessRequest> matching;
    for (const platform::ProcessRequest& request : requests_) {
        if (request.program == program) matching.append(request);
    }
    return matching;
}

CleanCandidate candidateFor(const QString& path, const QString& title, const CleanRule::Validation& validation) {
    CleanCandidate candidate;
    candidate.rule.url = path;
    candidate.rule.title = title;
    candidate.rule.group = CleanGroup::app;
    candidate.rule.safety = CleanSafety::safe;
    candidate.rule.validation = validation;
    candidate.bytes = 1000;
    // Reads the identity at the time of the call, so the item has to be in place first. The byte
    // count above is fixed, not measured.
    candidate.identity = FileIdentity::read(path);
    return candidate;
}

void makeApp(const QString& bundle, const QString& identifier) {
    testsupport::makeFolder(bundle + QStringLiteral("/Contents/MacOS"));
    testsupport::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                           testsupport::encodeXmlPlist(testsupport::plistDict(
                               {{QStringLiteral("CFBundleIdentifier"), platform::PlistValue{identifier}}})));
}

QStringList logLines() {
    QFile file(OperationLog::url());
    // A log that cannot be opened, such as one not yet written, reads as no lines.
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Keeps only the text after both brackets: "[time] [clean run=0a1b2c3d] REMOVED /x (1 KB)"
    // becomes "REMOVED /x (1 KB)". The run id must be exactly eight lowercase hex digits.
    static const QRegularExpression entry(QStringLiteral("^\\[[^]]+\\] \\[clean run=[0-9a-f]{8}\\] (.*)$"));
    static const QRegularExpression start(QStringLiteral("^# =+ (\\w+) session started at .* run=[0-9a-f]{8} =+$"));
    static const QRegularExpression end(
        QStringLiteral("^# =+ (\\w+) session ended at .* run=[0-9a-f]{8}, (.*) =+$"));
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        // The patterns are anchored at both ends, and a line that fits none of them is kept with
        // "? " in front, so unexpected output fails a comparison instead of vanishing.
        if (const auto match = entry.match(line); match.hasMatch())
            lines.append(match.captured(1));
        else if (const auto match = start.match(line); match.hasMatch())
            lines.append(QStringLiteral("# start ") + match.captured(1));
        else if (const auto match = end.match(line); match.hasMatch())
            lines.append(QStringLiteral("# end ") + match.captured(1) + QStringLiteral(", ") + match.captured(2));
        else
            lines.append(QStringLiteral("? ") + line);
    }
    return lines;
}

}  // namespace removaltest
