#include "workspace/user_defaults.h"

#include "platform/file_name.h"
#include "platform/file_store.h"
#include "platform/standard_folders.h"
#include "workspace/settings_lock.h"

#include <cerrno>

namespace {

// How long a change waits for another window's write to end. A write takes
// moments; a lock whose process has died is broken at once. The wait holds
// the window up, and a change that misses the lock is only delayed.
constexpr int kLockWaitMilliseconds = 5000;

int& lockWait() {
    static int milliseconds = kLockWaitMilliseconds;
    return milliseconds;
}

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
        // A copy is kept before anything is written, and the file is left at
        // its name, so that other windows go on reading the values they read
        // last until the first change here renames a new file over it. When
        // no copy can be kept, nothing is saved until one can.
        const QString kept = SettingsFile::keepCopy(platform::fileBehindLinks(defaults.file_));
        defaults.startTrouble_ = trouble(SettingsTrouble::Kind::damagedAtStart, defaults.file_, kept);
        defaults.seen_ = look.state;
        defaults.stamp_ = look.stamp;
        break;
    }
    case SettingsFile::Look::State::refused:
        // Read again at the next read, and from then on once it can be.
        defaults.startTrouble_ = refused(defaults.file_, look.refusal, true);
        defaults.seen_ = look.state;
        defaults.refusal_ = look.refusal;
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
    update(key, [value](const QVariant&) { return value; });
}

void UserDefaults::remove(const QString& key) {
    update(key, [](const QVariant&) { return QVariant(); });
}

void UserDefaults::update(const QString& key, const std::function<QVariant(const QVariant& current)>& change) {
    this->change({key}, [key, change](QVariantMap& values) {
        const QVariant next = change(values.value(key));
        if (next.isValid())
            values.insert(key, next);
        else
            values.remove(key);
    });
}

void UserDefaults::setValues(const QVariantMap& values) {
    change(values.keys(), [values](QVariantMap& stored) {
        for (auto it = values.begin(); it != values.end(); ++it) stored.insert(it.key(), it.value());
    });
}

void UserDefaults::change(const QStringList& keys, Change change) {
    refresh();
    kept_.push_back(std::move(change));
    makeValues();
    save();
    for (const QString& key : keys) emit changed(key);
}

QString UserDefaults::dropKept() {
    const QString why = whyUnsaved_;
    kept_.clear();
    whyUnsaved_.clear();
    told_.reset();
    ++generation_;
    makeValues();
    return why;
}

bool UserDefaults::saveKept(std::optional<SettingsTrouble>* unsaved) {
    if (kept_.empty() || save()) return true;
    if (unsaved) {
        SettingsTrouble atQuit = trouble(SettingsTrouble::Kind::lostAtQuit, file_);
        atQuit.why = whyUnsaved_;
        *unsaved = atQuit;
    }
    return false;
}

void UserDefaults::refresh() { refreshAt(file_); }

void UserDefaults::refreshAt(const QString& file) {
    if (stamp_ && platform::fileStamp(file) == stamp_) return;
    takeLook(SettingsFile::look(file));
}

void UserDefaults::takeLook(SettingsFile::Look look) {
    const SettingsFile::Look::State before = seen_;
    switch (look.state) {
    case SettingsFile::Look::State::values:
        read_ = std::move(look.values);
        break;
    case SettingsFile::Look::State::missing:
        read_.clear();
        break;
    case SettingsFile::Look::State::empty:
    case SettingsFile::Look::State::damaged:
    case SettingsFile::Look::State::refused:
        // Half written, mistyped by hand, or not readable for now: the values
        // read last hold until the file can be read or a change writes them
        // again.
        break;
    }
    seen_ = look.state;
    stamp_ = look.stamp;
    refusal_ = look.refusal;
    if (look.state == SettingsFile::Look::State::refused && before != SettingsFile::Look::State::refused)
        tell(refused(file_, look.refusal, false));
    else if (look.state != SettingsFile::Look::State::refused && kept_.empty())
        told_.reset();
    makeValues();
}

void UserDefaults::makeValues() {
    values_ = read_;
    for (const Change& change : kept_) change(values_);
}

bool UserDefaults::save() {
    // Nothing is written over a file that cannot be read: not even the lock
    // is taken for it.
    refresh();
    if (seen_ == SettingsFile::Look::State::refused) {
        keepUnsaved(refused(file_, refusal_, false));
        return false;
    }
    // The file the links lead to, found once for the whole change: its lock,
    // the left-overs beside it, its copy and its write are of that one
    // file, so that windows that reach it by different names (one through
    // a link into a folder of dotfiles) take one lock.
    const std::optional<QString> end = platform::endOfLinks(file_);
    if (!end) {
        const int error = errno;
        SettingsTrouble failed = trouble(SettingsTrouble::Kind::notSaved, file_);
        failed.why = SettingsFile::refusalText({platform::FileRefusal::Reason::unreadable, error});
        keepUnsaved(failed);
        return false;
    }
    SettingsLock lock(*end);
    if (!lock.take(lockWait())) {
        SettingsTrouble notice = trouble(SettingsTrouble::Kind::notSaved, file_);
        notice.why = lock.failureText();
        keepUnsaved(notice);
        return false;
    }
    // A writer killed since left its new file behind; none is under way now.
    platform::removeLeftNewFiles(*end);
    // What the file holds now, under the lock: another window's last write included.
    refreshAt(*end);
    if (seen_ == SettingsFile::Look::State::refused) {
        keepUnsaved(refused(file_, refusal_, false));
        return false;
    }
    std::optional<SettingsTrouble> notice;
    if (seen_ == SettingsFile::Look::State::empty && !read_.isEmpty())
        notice = trouble(SettingsTrouble::Kind::rewritten, file_);
    if (seen_ == SettingsFile::Look::State::damaged) {
        const QString kept = SettingsFile::keepCopy(*end);
        if (kept.isEmpty()) {
            keepUnsaved(trouble(SettingsTrouble::Kind::notKept, file_));
            return false;
        }
        // The copy told of at start is not told again.
        if (!startTrouble_ || startTrouble_->kind != SettingsTrouble::Kind::damagedAtStart ||
            startTrouble_->kept != kept)
            notice = trouble(SettingsTrouble::Kind::rewritten, file_, kept);
    }
    // Until the rename, the damaged file stands at its name: a failed write
    // leaves it there, and every window keeps the values it read last.
    const std::optional<platform::FileStamp> stamp =
        platform::replaceFileKeepingMode(*end, SettingsFile::encode(values_));
    if (!stamp) {
        const int error = errno;
        SettingsTrouble failed = trouble(SettingsTrouble::Kind::notSaved, file_);
        failed.why = SettingsFile::refusalText({platform::FileRefusal::Reason::unreadable, error});
        keepUnsaved(failed);
        return false;
    }
    read_ = values_;
    kept_.clear();
    seen_ = SettingsFile::Look::State::values;
    stamp_ = stamp;
    const bool wasUnsaved = !whyUnsaved_.isEmpty();
    whyUnsaved_.clear();
    told_.reset();
    if (notice)
        tell(*notice);
    else if (wasUnsaved)
        tell(trouble(SettingsTrouble::Kind::saved, file_));
    return true;
}

void UserDefaults::keepUnsaved(const SettingsTrouble& trouble) {
    whyUnsaved_ = unsavedReason(trouble);
    tell(trouble);
}

void UserDefaults::tell(const SettingsTrouble& trouble) {
    QString text = settingsNotice(trouble);
    if (told_ == text) return;
    told_ = text;
    QMetaObject::invokeMethod(
        this,
        [this, text = std::move(text), generation = generation_] {
            if (generation == generation_) emit noticed(text);
        },
        Qt::QueuedConnection);
}

namespace UserDefaultsTesting {

void setFolder(const QString& folder) {
    folderOverride() = folder;
    standardInstance().reset();
    lockWait() = kLockWaitMilliseconds;
}

void setLockWait(int milliseconds) { lockWait() = milliseconds; }

}  // namespace UserDefaultsTesting

// The class's meta-object code in its own object file, not in the library's
// shared one, which would bring every window class to a tool that only reads
// the stored settings.
#include "moc_user_defaults.cpp"
