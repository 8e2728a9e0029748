#include "workspace/user_defaults.h"

#include "workspace/exclusion_text.h"

#include "platform/file_name.h"
#include "platform/file_store.h"
#include "platform/item_renaming.h"
#include "platform/standard_folders.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSettings>

#include <cerrno>
#include <limits>

namespace {

QString& folderOverride() {
    static QString folder;
    return folder;
}

std::unique_ptr<UserDefaults>& standardInstance() {
    static std::unique_ptr<UserDefaults> instance;
    return instance;
}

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

bool readJson(QIODevice& device, QSettings::SettingsMap& map) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(device.readAll(), &error);
    // An empty file is what a fresh domain looks like to some writers.
    if (error.error != QJsonParseError::NoError) return device.size() == 0;
    if (!document.isObject()) return false;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) map.insert(it.key(), fromJson(it.value()));
    return true;
}

// The file as QJsonDocument indents an object, written here rather than
// through a QJsonObject: a value as long as a stored list of a million
// exclusions would be copied and converted several times on its way
// through Qt's JSON values, at every write. Strings are written directly;
// any other value as Qt writes it.
bool writeJson(QIODevice& device, const QSettings::SettingsMap& map) {
    QString text = QStringLiteral("{\n");
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it != map.begin()) text += QStringLiteral(",\n");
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
    text += map.isEmpty() ? QStringLiteral("}\n") : QStringLiteral("\n}\n");
    return device.write(text.toUtf8()) >= 0;
}

QSettings::Format jsonFormat() {
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

// More damaged copies of one day than anyone keeps; past them the file is
// left in place and nothing is written.
constexpr int kKeptCopiesADay = 100;

// Whether `file` exists, can be read, and holds no settings. A file that
// cannot be opened is not judged: it is never written over either, since
// the settings cannot read it before they write.
bool isDamaged(const QString& file) {
    QFile device(platform::qtFilePath(file));
    if (!device.open(QIODevice::ReadOnly)) return false;
    QSettings::SettingsMap map;
    return !readJson(device, map);
}

// Moves a damaged `file` aside in its own folder, under a name no earlier
// copy holds.
UserDefaults::DamagedFile setAside(const QString& file) {
    const QString stem = file + QStringLiteral(".damaged-") + QDate::currentDate().toString(Qt::ISODate);
    for (int copy = 1; copy <= kKeptCopiesADay; ++copy) {
        const QString kept = copy == 1 ? stem : stem + u'-' + QString::number(copy);
        const int error = platform::renameWithoutReplacing(file, kept);
        if (error == 0) return {file, kept};
        if (error != EEXIST) break;
    }
    return {file, QString()};
}

}  // namespace

const QString& UserDefaults::standardDomain() {
    static const QString domain = QStringLiteral("Velmoret");
    return domain;
}

const QString& UserDefaults::legacyDomain() {
    static const QString domain = QStringLiteral("local.tirnclone.TirnClone");
    return domain;
}

QString UserDefaults::folder() {
    if (!folderOverride().isEmpty()) return folderOverride();
    return platform::standardFolder(platform::StandardFolder::config);
}

QString UserDefaults::fileOf(const QString& domain) { return folder() + u'/' + domain + QStringLiteral(".json"); }

UserDefaults& UserDefaults::standard() {
    std::unique_ptr<UserDefaults>& instance = standardInstance();
    if (instance) return *instance;
    const QString file = fileOf(standardDomain());
    std::optional<DamagedFile> damaged;
    if (isDamaged(file)) damaged = setAside(file);
    instance.reset(new UserDefaults(standardDomain()));
    instance->damaged_ = damaged;
    // Left in place, the file would be written over by the first write.
    if (damaged && damaged->kept.isEmpty()) instance->settings_.reset();
    return *instance;
}

std::unique_ptr<UserDefaults> UserDefaults::open(const QString& domain) {
    std::unique_ptr<UserDefaults> defaults(new UserDefaults(domain));
    if (defaults->settings_->status() != QSettings::NoError) return nullptr;
    return defaults;
}

UserDefaults::UserDefaults(const QString& domain) {
    // QSettings writes its file lazily; the folder must exist by then. It
    // takes the path as text, which it would spell lossily for a home whose
    // name is not UTF-8.
    platform::makeFolders(folder());
    settings_ = std::make_unique<QSettings>(platform::qtFilePath(fileOf(domain)), jsonFormat());
}

UserDefaults::~UserDefaults() = default;

bool UserDefaults::contains(const QString& key) const {
    return settings_ ? settings_->contains(key) : unsaved_.contains(key);
}

QVariant UserDefaults::value(const QString& key) const {
    return settings_ ? settings_->value(key) : unsaved_.value(key);
}

void UserDefaults::setValue(const QString& key, const QVariant& value) {
    if (settings_) {
        settings_->setValue(key, value);
        settings_->sync();
    } else {
        unsaved_.insert(key, value);
    }
    emit changed(key);
}

void UserDefaults::remove(const QString& key) {
    if (settings_) {
        settings_->remove(key);
        settings_->sync();
    } else {
        unsaved_.remove(key);
    }
    emit changed(key);
}

namespace UserDefaultsTesting {

void setFolder(const QString& folder) {
    folderOverride() = folder;
    standardInstance().reset();
}

}  // namespace UserDefaultsTesting

// The class's meta-object code in its own object file, not in the library's
// shared one, which would bring every window class to a tool that only reads
// the stored settings.
#include "moc_user_defaults.cpp"
