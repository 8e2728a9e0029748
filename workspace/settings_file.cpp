#include "workspace/settings_file.h"

#include "workspace/exclusion_text.h"

#include "platform/file_store.h"
#include "platform/folder_listing.h"

#include <QDate>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cerrno>
#include <cstring>
#include <limits>
#include <variant>

namespace SettingsFile {

namespace {

// More damaged copies of one day than anyone keeps; past them the file is
// left in place.
constexpr int kKeptCopiesADay = 100;

// JSON numbers come back as doubles or 64-bit integers; a whole number that
// fits is an int again, as it was when it was stored.
QVariant fromJson(const QJsonValue& value) {
    if (value.isDouble()) {
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong) {
            const qlonglong whole = number.toLongLong();
            if (whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max())
                return static_cast<int>(whole);
        }
        return number;
    }
    return value.toVariant();
}

}  // namespace

Look look(const QString& file) {
    std::variant<platform::FileContent, platform::FileRefusal> read = platform::readRegularFile(file, maxBytes);
    Look result;
    if (const auto* refusal = std::get_if<platform::FileRefusal>(&read)) {
        result.refusal = *refusal;
        result.state = refusal->reason == platform::FileRefusal::Reason::missing ? Look::State::missing
                                                                                 : Look::State::refused;
        return result;
    }
    const platform::FileContent& content = std::get<platform::FileContent>(read);
    result.stamp = content.stamp;
    if (content.bytes.isEmpty()) {
        result.state = Look::State::empty;
    } else if (std::optional<QVariantMap> values = decode(content.bytes)) {
        result.state = Look::State::values;
        result.values = std::move(*values);
    } else {
        result.state = Look::State::damaged;
    }
    return result;
}

std::optional<QVariantMap> decode(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    QVariantMap values;
    for (auto it = object.begin(); it != object.end(); ++it) values.insert(it.key(), fromJson(it.value()));
    return values;
}

// The file as QJsonDocument indents an object, written here rather than
// through a QJsonObject: a value as long as a stored list of a million
// exclusions would be copied and converted several times on its way
// through Qt's JSON values, at every write. Strings are written directly;
// any other value as Qt writes it.
QByteArray encode(const QVariantMap& values) {
    QString text = QStringLiteral("{\n");
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (it != values.begin()) text += QStringLiteral(",\n");
        text += QStringLiteral("    \"");
        ExclusionText::appendEscapedText(text, it.key());
        text += QStringLiteral("\": ");
        if (it.value().typeId() == QMetaType::QString) {
            const QString value = it.value().toString();
            // Room for an escape every eight characters, as a stored list's quotes need.
            text.reserve(text.size() + value.size() + value.size() / 8 + 16);
            text += u'"';
            ExclusionText::appendEscapedText(text, value);
            text += u'"';
        } else {
            const QByteArray one = QJsonDocument(QJsonArray{QJsonValue::fromVariant(it.value())}).toJson(QJsonDocument::Compact);
            text += QString::fromUtf8(one.sliced(1, one.size() - 2));
        }
    }
    text += values.isEmpty() ? QStringLiteral("}\n") : QStringLiteral("\n}\n");
    return text.toUtf8();
}

QString keepCopy(const QString& file, Keeping keeping) {
    const std::optional<platform::FileStamp> stamp = platform::fileStamp(file);
    if (!stamp) return QString();
    const QFileInfo info(file);
    const QString prefix = info.fileName() + QStringLiteral(".damaged-");
    QString secondName;
    for (const platform::FolderChild& child : platform::listFolder(info.path())) {
        if (child.statError != 0 || !S_ISREG(child.st.st_mode) || !child.name.startsWith(prefix)) continue;
        if (child.st.st_dev == stamp->device && child.st.st_ino == stamp->inode) {
            if (keeping == Keeping::beforeReplacing) return child.path;
            secondName = child.path;
        } else if (child.st.st_size == stamp->size && platform::sameBytes(child.path, file)) {
            return child.path;
        }
    }
    if (!secondName.isEmpty()) return platform::copyInPlace(secondName) == 0 ? secondName : QString();
    const QString stem = file + QStringLiteral(".damaged-") + QDate::currentDate().toString(Qt::ISODate);
    for (int copy = 1; copy <= kKeptCopiesADay; ++copy) {
        const QString kept = copy == 1 ? stem : stem + u'-' + QString::number(copy);
        const bool linked = keeping == Keeping::beforeReplacing;
        int error = linked ? platform::hardLink(file, kept) : platform::copyToNewFile(file, kept);
        // A file system without hard links, or one that allows none to
        // another account's file: a copy, as good for the user.
        if (linked && (error == EPERM || error == EXDEV || error == EOPNOTSUPP || error == EMLINK || error == ENOSYS))
            error = platform::copyToNewFile(file, kept);
        if (error == 0) return kept;
        if (error != EEXIST) break;
    }
    return QString();
}

QString refusalText(const platform::FileRefusal& refusal) {
    switch (refusal.reason) {
    case platform::FileRefusal::Reason::missing:
        return QStringLiteral("it is missing");
    case platform::FileRefusal::Reason::notRegular:
        return QStringLiteral("it is not a regular file");
    case platform::FileRefusal::Reason::tooLarge:
        return QStringLiteral("it is larger than %1 MB").arg(maxBytes / (1024 * 1024));
    case platform::FileRefusal::Reason::unreadable:
        break;
    }
    if (refusal.error == EACCES || refusal.error == EPERM) return QStringLiteral("permission denied");
    QString text = QString::fromLocal8Bit(std::strerror(refusal.error));
    if (!text.isEmpty()) text[0] = text[0].toLower();
    return text;
}

}  // namespace SettingsFile
