#include "workspace/user_defaults.h"

#include "platform/file_name.h"
#include "platform/file_store.h"
#include "platform/standard_folders.h"

#include <QLockFile>

namespace {

// How long a change waits for another window's write to end. A write takes
// moments; a lock whose process has died is broken at once.
constexpr int kLockWaitMilliseconds = 5000;

QString& folderOverride() {
    static QString folder;
    return folder;
}

SettingsTrouble trouble(SettingsTrouble::Kind kind, const QString& file, const QString& kept = QString()) {
    SettingsTrouble result;
    result.kind = kind;
    result.file = file;
    result.kept = kept;
    return result;
}

SettingsTrouble refused(const QString& file, const platform::FileRefusal& refusal, bool atStart) {
    SettingsTrouble result = trouble(SettingsTrouble::Kind::refused, file);
    result.refusal = refusal;
    result.atStart = atStart;
    return result;
}

std::unique_ptr<UserDefaults>& standardInstance() {
    static std::unique_ptr<UserDefaults> instance;
    return instance;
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
    instance.reset(new UserDefaults(standardDomain()));
    UserDefaults& defaults = *instance;
    SettingsFile::Look look = SettingsFile::look(defaults.file_);
    switch (look.state) {
    case SettingsFile::Look::State::damaged: {
        // Moved aside before anything is written; left in place, it would
        // be written over by the first change, so then nothing is saved.
        const QString kept = SettingsFile::setAside(defaults.file_);
        defaults.startTrouble_ = trouble(SettingsTrouble::Kind::damagedAtStart, defaults.file_, kept);
        defaults.memoryOnly_ = kept.isEmpty();
        break;
    }
    case SettingsFile::Look::State::refused:
        defaults.startTrouble_ = refused(defaults.file_, look.refusal, true);
        defaults.memoryOnly_ = true;
        break;
    default:
        defaults.takeLook(std::move(look));
        break;
    }
    return defaults;
}

UserDefaults::Opening UserDefaults::open(const QString& domain) {
    std::unique_ptr<UserDefaults> defaults(new UserDefaults(domain));
    SettingsFile::Look look = SettingsFile::look(defaults->file_);
    if (look.state == SettingsFile::Look::State::damaged) return {};
    if (look.state == SettingsFile::Look::State::refused)
        return {nullptr, refused(defaults->file_, look.refusal, true)};
    defaults->takeLook(std::move(look));
    return {std::move(defaults), std::nullopt};
}

UserDefaults::UserDefaults(const QString& domain) : file_(fileOf(domain)) {
    // The lock and the new file are made beside the file: the folder must exist.
    platform::makeFolders(folder());
}

UserDefaults::~UserDefaults() = default;

bool UserDefaults::contains(const QString& key) {
    refresh();
    return values_.contains(key);
}

QVariant UserDefaults::value(const QString& key) {
    refresh();
    return values_.value(key);
}

void UserDefaults::setValue(const QString& key, const QVariant& value) {
    update(key, [&value](const QVariant&) { return value; });
}

void UserDefaults::remove(const QString& key) {
    update(key, [](const QVariant&) { return QVariant(); });
}

void UserDefaults::update(const QString& key, const std::function<QVariant(const QVariant& current)>& change) {
    apply([&](QVariantMap& values) {
        const QVariant next = change(values.value(key));
        if (next.isValid())
            values.insert(key, next);
        else
            values.remove(key);
    });
    emit changed(key);
}

void UserDefaults::refresh() {
    if (memoryOnly_) return;
    if (stamp_ && platform::fileStamp(file_) == stamp_) return;
    takeLook(SettingsFile::look(file_));
}

void UserDefaults::takeLook(SettingsFile::Look look) {
    switch (look.state) {
    case SettingsFile::Look::State::values:
        values_ = std::move(look.values);
        break;
    case SettingsFile::Look::State::missing:
        values_.clear();
        break;
    case SettingsFile::Look::State::empty:
    case SettingsFile::Look::State::damaged:
        // Half written, or mistyped by hand: the values read last hold until
        // a change writes them again.
        break;
    case SettingsFile::Look::State::refused:
        memoryOnly_ = true;
        tell(refused(file_, look.refusal, false));
        break;
    }
    seen_ = look.state;
    stamp_ = look.stamp;
}

void UserDefaults::apply(const std::function<void(QVariantMap&)>& change) {
    if (memoryOnly_) {
        change(values_);
        return;
    }
    QLockFile lock(platform::qtFilePath(file_ + QStringLiteral(".lock")));
    if (!lock.tryLock(kLockWaitMilliseconds)) {
        keepInMemory(change, trouble(SettingsTrouble::Kind::notSaved, file_));
        return;
    }
    // What the file holds now, under the lock: another window's last write included.
    refresh();
    if (memoryOnly_) {
        change(values_);
        return;
    }
    std::optional<SettingsTrouble> notice;
    if (seen_ == SettingsFile::Look::State::empty && !values_.isEmpty())
        notice = trouble(SettingsTrouble::Kind::rewritten, file_);
    if (seen_ == SettingsFile::Look::State::damaged) {
        const QString kept = SettingsFile::setAside(file_);
        if (kept.isEmpty()) {
            keepInMemory(change, trouble(SettingsTrouble::Kind::notKept, file_));
            return;
        }
        notice = trouble(SettingsTrouble::Kind::rewritten, file_, kept);
    }
    change(values_);
    const std::optional<platform::FileStamp> stamp =
        platform::replaceFileThroughLinks(file_, SettingsFile::encode(values_));
    if (!stamp) {
        keepInMemory([](QVariantMap&) {}, trouble(SettingsTrouble::Kind::notSaved, file_));
        return;
    }
    seen_ = SettingsFile::Look::State::values;
    stamp_ = stamp;
    if (notice) tell(*notice);
}

void UserDefaults::keepInMemory(const std::function<void(QVariantMap&)>& change, const SettingsTrouble& trouble) {
    memoryOnly_ = true;
    change(values_);
    tell(trouble);
}

void UserDefaults::tell(const SettingsTrouble& trouble) {
    QMetaObject::invokeMethod(
        this, [this, text = settingsNotice(trouble)] { emit noticed(text); }, Qt::QueuedConnection);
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
