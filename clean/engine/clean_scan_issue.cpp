/*
 * Builds the record of a path the scan could not read, tells whether permission was the cause, and
 * carries the record to and from JSON. The error domain links these steps: access() stores it
 * beside the errno value, and the permission test relies on the code only under that domain. An
 * absent domain or code is left out of the JSON and read back as absent.
 */
#include "clean/engine/clean_records.h"

#include "clean/engine/clean_scanner.h"

#include <QJsonValue>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>

QString CleanScanIssue::posixErrorDomain() { return QStringLiteral("NSPOSIXErrorDomain"); }

CleanScanIssue CleanScanIssue::access(const QString& path, const QString& phase, int error) {
    char buffer[256];
    // The GNU strerror_r: the text may be a static string rather than the buffer.
    const char* text = ::strerror_r(error, buffer, sizeof buffer);
    return CleanScanIssue{CleanScanner::displayPath(path), phase, QString::fromLocal8Bit(text), posixErrorDomain(),
                          error};
}

bool CleanScanIssue::needsFullDiskAccess() const {
    return domain == posixErrorDomain() && code && (*code == EPERM || *code == EACCES);
}

QJsonObject CleanScanIssue::toJson() const {
    QJsonObject object{
        {QStringLiteral("path"), path},
        {QStringLiteral("phase"), phase},
        {QStringLiteral("reason"), reason},
    };
    if (domain) object.insert(QStringLiteral("domain"), *domain);
    if (code) object.insert(QStringLiteral("code"), *code);
    return object;
}

std::optional<CleanScanIssue> CleanScanIssue::fromJson(const QJsonObject& object) {
    const QJsonValue path = object.value(QStringLiteral("path"));
    const QJsonValue phase = object.value(QStringLiteral("phase"));
    const QJsonValue reason = object.value(QStringLiteral("reason"));
    // These three are required, so one that is missing or not a string rejects the whole record.
    // Domain and code may be missing or null, but not of another type.
    if (!path.isString() || !phase.isString() || !reason.isString()) return std::nullopt;
    CleanScanIssue issue{path.toString(), phase.toString(), reason.toString(), std::nullopt, std::nullopt};

    const QJsonValue domain = object.value(QStringLiteral("domain"));
    if (domain.isString())
        issue.domain = domain.toString();
    else if (!domain.isUndefined() && !domain.isNull())
        return std::nullopt;

    const QJsonValue code = object.value(QStringLiteral("code"));
    if (code.isDouble()) {
        const double number = code.toDouble();
        // JSON numbers arrive as doubles: 13.0 is taken as 13, while 13.5 and 3e9 are refused. The
        // range is tested before the cast, which is undefined for a value that does not fit an
        // int.
        if (number != std::trunc(number) || number < INT_MIN || number > INT_MAX) return std::nullopt;
        issue.code = static_cast<int>(number);
    } else if (!code.isUndefined() && !code.isNull()) {
        return std::nullopt;
    }
    return issue;
}
