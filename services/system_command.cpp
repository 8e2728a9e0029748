/*
 * Child programs run through platform::runProcess under one fixed set of environment overrides,
 * and their raw bytes come back as cleaned text with an exit status. homebrew() and tracker() keep
 * no state: they test fixed paths on the disk and return one that run() can take as its program.
 */
#include "services/system_command.h"
#include "platform/file_name.h"

#include "platform/process.h"
#include "platform/system_root.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>

namespace SystemCommand {

namespace {

const std::vector<std::pair<QString, QString>>& environmentOverrides() {
    // TERM and NO_COLOR ask the child for plain text, and LC_ALL keeps its messages and number
    // formats the same whatever the user's language. PATH matters for programs the child itself
    // looks up by name.
    static const std::vector<std::pair<QString, QString>> overrides{
        {QStringLiteral("PATH"), QStringLiteral("/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin")},
        {QStringLiteral("TERM"), QStringLiteral("dumb")},
        {QStringLiteral("NO_COLOR"), QStringLiteral("1")},
        {QStringLiteral("LC_ALL"), QStringLiteral("C")},
        {QStringLiteral("HOMEBREW_NO_AUTO_UPDATE"), QStringLiteral("1")},
        {QStringLiteral("HOMEBREW_NO_ANALYTICS"), QStringLiteral("1")},
    };
    return overrides;
}

// Length of the CSI sequence starting at `start` (an escape), or 0 when the
// text there is not one: ESC, "[", parameters 0x30-0x3F, intermediates
// 0x20-0x2F, one final 0x40-0x7E.
qsizetype csiLength(const QString& text, qsizetype start) {
    const qsizetype size = text.size();
    qsizetype i = start + 1;
    if (i >= size || text[i] != u'[') return 0;
    ++i;
    while (i < size && text[i].unicode() >= 0x30 && text[i].unicode() <= 0x3F) ++i;
    while (i < size && text[i].unicode() >= 0x20 && text[i].unicode() <= 0x2F) ++i;
    // For ESC[31m at index 0 the parameters end at index 4, the final m, and the result is 5. A
    // sequence cut off by the end of the text gives 0.
    if (i < size && text[i].unicode() >= 0x40 && text[i].unicode() <= 0x7E) return i + 1 - start;
    return 0;
}

}  // namespace

QString cleanOutput(const QByteArray& bytes) {
    const QString decoded = QString::fromUtf8(bytes);
    QString stripped;
    stripped.reserve(decoded.size());
    // The loop advances by hand because a sequence is skipped whole. An escape that starts no CSI
    // sequence stays in the text.
    for (qsizetype i = 0; i < decoded.size();) {
        if (decoded[i] == QChar(0x1B)) {
            if (const qsizetype length = csiLength(decoded, i); length > 0) {
                i += length;
                continue;
            }
        }
        stripped.append(decoded[i]);
        ++i;
    }
    // Trimming comes last, so that white space next to a removed sequence goes too.
    return stripped.trimmed();
}

Output run(const QString& path, const QStringList& arguments, std::optional<double> timeout) {
    platform::ProcessRequest request{path, arguments, timeout, environmentOverrides()};
    const platform::ProcessResult result = platform::runProcess(request);
    // The launch error becomes the text as it is, without cleaning.
    if (result.launchError) return Output{*result.launchError, 1};
    return Output{cleanOutput(result.output), static_cast<std::int32_t>(result.status), result.timedOut};
}

namespace {

// The first of `candidates`, under the system root, that is an executable
// regular file.
std::optional<QString> firstExecutable(std::initializer_list<const char*> candidates) {
    // Order is preference: the first match wins. stat follows symbolic links, so a link to an
    // executable counts, and the regular file test is needed because X_OK also succeeds on a
    // folder that may be searched.
    for (const char* candidate : candidates) {
        const QString path = platform::systemPath(QString::fromLatin1(candidate));
        const QByteArray native = platform::fileNameBytes(path);
        struct stat st {};
        if (::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(native.constData(), X_OK) == 0)
            return path;
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> homebrew() {
    return firstExecutable({"/opt/homebrew/bin/brew", "/usr/local/bin/brew", "/home/linuxbrew/.linuxbrew/bin/brew"});
}

std::optional<QString> tracker() { return firstExecutable({"/usr/bin/tracker3", "/usr/local/bin/tracker3"}); }

}  // namespace SystemCommand
