#include "workspace/user_defaults.h"

#include "platform/file_name.h"
#include "platform/file_store.h"
#include "platform/standard_folders.h"
#include "workspace/settings_lock.h"

#include <algorithm>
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

bool UserDefaults::setValue(const QString& key, const QVariant& value) {
    const std::optional<SettingsTrouble> failure = setValues({{key, value}});
    if (!failure) return true;
    SettingsTrouble notice = trouble(SettingsTrouble::Kind::notChanged, file_);
    notice.key = key;
    notice.why = changeFailure(*failure);
    tell(notice, true);
    return false;
}

bool UserDefaults::remove(const QString& key) { return setValue(key, QVariant()); }

std::optional<SettingsTrouble> UserDefaults::setValues(const QVariantMap& values) {
    refresh();
    const std::optional<SettingsTrouble> failure = saveOrUndo([&values](QVariantMap& written) {
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (it.value().isValid())
                written.insert(it.key(), it.value());
            else
                written.remove(it.key());
        }
    });
    // Undone or not, every reader shows what the file holds now: a picker
    // the user just moved goes back to the value that stands.
    for (auto it = values.begin(); it != values.end(); ++it) emit changed(it.key());
    return failure;
}

void UserDefaults::addToList(const QString& key, const StoredList& list, const QString& entry) {
    refresh();
    const bool kept = std::any_of(keptEntries_.begin(), keptEntries_.end(), [&](const KeptEntry& added) {
        return added.key == key && added.entry == entry;
    });
    if (!kept) keptEntries_.push_back({key, list, entry});
    saveOrKeep({key});
}

bool UserDefaults::removeFromList(const QString& key, const StoredList& list, const QString& entry) {
    refresh();
    if (!list.holds(values_.value(key), entry)) {
        emit changed(key);
        return true;
    }
    const auto kept = std::find_if(keptEntries_.begin(), keptEntries_.end(), [&](const KeptEntry& added) {
        return added.key == key && added.entry == entry;
    });
    if (kept != keptEntries_.end() && !list.holds(held(key), entry)) {
        // Only this window's own addition, not saved yet, puts it there:
        // the two cancel out, and nothing is written over another window's
        // entries.
        keptEntries_.erase(kept);
        makeValues();
        forgetUnsavedWhenNoneKept();
        emit changed(key);
        return true;
    }
    return saveNow(
        key, [&](QVariantMap& values) { values.insert(key, list.without(values.value(key), entry)); },
        [&](const SettingsTrouble& cause) {
            SettingsTrouble notice = trouble(SettingsTrouble::Kind::notRemoved, file_);
            notice.list = list.title;
            notice.entry = entry;
            notice.why = changeFailure(cause);
            return notice;
        });
}

bool UserDefaults::storeList(const QString& key, const StoredList& list, const QVariant& value) {
    refresh();
    return saveNow(
        key, [&](QVariantMap& values) { values.insert(key, value); },
        [&](const SettingsTrouble& cause) {
            SettingsTrouble notice = trouble(SettingsTrouble::Kind::listNotStored, file_);
            notice.list = list.title;
            notice.why = changeFailure(cause);
            return notice;
        });
}

void UserDefaults::saveOrKeep(const QStringList& keys) {
    makeValues();
    if (const std::optional<SettingsTrouble> failure = save()) keepUnsaved(*failure);
    for (const QString& key : keys) emit changed(key);
}

bool UserDefaults::saveNow(const QString& key, const Now& now,
                           const std::function<SettingsTrouble(const SettingsTrouble& cause)>& failed) {
    const std::optional<SettingsTrouble> failure = saveOrUndo(now);
    if (!failure) {
        emit changed(key);
        return true;
    }
    tell(failed(*failure), true);
    return false;
}

std::optional<SettingsTrouble> UserDefaults::saveOrUndo(const Now& now) {
    const std::optional<SettingsTrouble> failure = save(now);
    // Undone: what this window sees is what it saw before. The entries
    // kept before it are still to be saved, for the same reason.
    if (failure && !saves()) whyUnsaved_ = unsavedReason(*failure);
    return failure;
}

bool UserDefaults::saveKept(std::optional<SettingsTrouble>* unsaved) {
    if (saves()) return true;
    const std::optional<SettingsTrouble> failure = save();
    if (!failure) return true;
    keepUnsaved(*failure);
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
    else if (look.state != SettingsFile::Look::State::refused && saves())
        told_.reset();
    makeValues();
}

void UserDefaults::makeValues() {
    values_ = read_;
    // Each list once, with every entry kept for it.
    QStringList done;
    for (const KeptEntry& kept : keptEntries_) {
        if (done.contains(kept.key)) continue;
        done.append(kept.key);
        QStringList entries;
        for (const KeptEntry& other : keptEntries_)
            if (other.key == kept.key) entries.append(other.entry);
        values_.insert(kept.key, kept.list.with(values_.value(kept.key), entries));
    }
}

QVariant UserDefaults::held(const QString& key) const { return read_.value(key); }

std::optional<SettingsTrouble> UserDefaults::save(const Now& now) {
    // Nothing is written over a file that cannot be read: not even the lock
    // is taken for it.
    refresh();
    if (seen_ == SettingsFile::Look::State::refused) return refused(file_, refusal_, false);
    // The file the links lead to, found once for the whole change: its lock,
    // the left-overs beside it, its copy and its write are of that one
    // file, so that windows that reach it by different names (one through
    // a link into a folder of dotfiles) take one lock.
    const std::optional<QString> end = platform::endOfLinks(file_);
    if (!end) {
        const int error = errno;
        SettingsTrouble failed = trouble(SettingsTrouble::Kind::notSaved, file_);
        failed.why = SettingsFile::refusalText({platform::FileRefusal::Reason::unreadable, error});
        return failed;
    }
    SettingsLock lock(*end);
    if (!lock.take(lockWait())) {
        SettingsTrouble notice = trouble(SettingsTrouble::Kind::notSaved, file_);
        notice.why = lock.failureText();
        return notice;
    }
    // A writer killed since left its new file behind; none is under way now.
    platform::removeLeftNewFiles(*end);
    // What the file holds now, under the lock: another window's last write included.
    refreshAt(*end);
    if (seen_ == SettingsFile::Look::State::refused) return refused(file_, refusal_, false);
    std::optional<SettingsTrouble> notice;
    if (seen_ == SettingsFile::Look::State::empty && !read_.isEmpty())
        notice = trouble(SettingsTrouble::Kind::rewritten, file_);
    if (seen_ == SettingsFile::Look::State::damaged) {
        const QString kept = SettingsFile::keepCopy(*end, SettingsFile::Keeping::beforeReplacing);
        if (kept.isEmpty()) return trouble(SettingsTrouble::Kind::notKept, file_);
        // The copy told of at start is not told again.
        if (!startTrouble_ || startTrouble_->kind != SettingsTrouble::Kind::damagedAtStart ||
            startTrouble_->kept != kept)
            notice = trouble(SettingsTrouble::Kind::rewritten, file_, kept);
    }
    QVariantMap written = values_;
    if (now) now(written);
    // Until the rename, the damaged file stands at its name: a failed write
    // leaves it there, and every window keeps the values it read last.
    const platform::Replacement replaced = platform::replaceFileKeepingMode(*end, SettingsFile::encode(written));
    if (!replaced.stamp) {
        const int error = errno;
        SettingsTrouble failed = trouble(SettingsTrouble::Kind::notSaved, file_);
        failed.why = SettingsFile::refusalText({platform::FileRefusal::Reason::unreadable, error});
        return failed;
    }
    // The new file stands at the name, whether or not the folder's sync
    // then failed: every reader sees the change, so it is saved, and the
    // window reads what it wrote.
    read_ = written;
    values_ = std::move(written);
    keptEntries_.clear();
    seen_ = SettingsFile::Look::State::values;
    stamp_ = replaced.stamp;
    const bool wasUnsaved = !whyUnsaved_.isEmpty();
    whyUnsaved_.clear();
    told_.reset();
    if (notice) tell(*notice);
    if (replaced.folderSyncError != 0) {
        SettingsTrouble unsynced = trouble(SettingsTrouble::Kind::savedUnsynced, file_);
        unsynced.why =
            SettingsFile::refusalText({platform::FileRefusal::Reason::unreadable, replaced.folderSyncError});
        tell(unsynced);
    } else if (!notice && wasUnsaved) {
        tell(trouble(SettingsTrouble::Kind::saved, file_));
    }
    return std::nullopt;
}

void UserDefaults::keepUnsaved(const SettingsTrouble& trouble) {
    whyUnsaved_ = unsavedReason(trouble);
    tell(trouble);
}

void UserDefaults::forgetUnsavedWhenNoneKept() {
    if (!saves()) return;
    whyUnsaved_.clear();
    told_.reset();
}

void UserDefaults::tell(const SettingsTrouble& trouble, bool always) {
    QString text = settingsNotice(trouble);
    if (told_ == text && !always) return;
    told_ = text;
    QMetaObject::invokeMethod(this, [this, text = std::move(text)] { emit noticed(text); }, Qt::QueuedConnection);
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
