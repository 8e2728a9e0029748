#pragma once

#include "workspace/settings_file.h"
#include "workspace/settings_notice.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// How a list is kept as one stored value (the "Never clean" list: the JSON
// text of an array of strings), for entries put in or taken out one at a
// time.
struct StoredList {
    // The list's name in the status line: "Never clean".
    QString title;
    bool (*holds)(const QVariant& stored, const QString& entry) = nullptr;
    // The stored value with every one of `entries` in it; `stored` itself
    // when it holds them all.
    QVariant (*with)(const QVariant& stored, const QStringList& entries) = nullptr;
    QVariant (*without)(const QVariant& stored, const QString& entry) = nullptr;
};

// One domain of stored settings: a JSON file named after the domain in the
// settings folder (see SettingsFile). Lives on the GUI thread.
//
// The values read are held only with the stamp of the file they came from:
// every read looks at the file's stamp first and reads the file again when
// it differs, so that every read sees the file as it is now, another
// window's changes included. Every change reads the file's current content,
// applies the change to it and replaces the file in one step, under the
// file's lock (SettingsLock), so that two windows never lose each other's
// changes. A link to a file is written through, the link kept.
//
// Whatever cannot be read is never written over:
// - a file that is not a regular file, cannot be read or is larger than
//   SettingsFile::maxBytes is left untouched: reads keep the values read
//   last (at start: none, so the defaults) and the file is read again as
//   soon as it can be;
// - a file that holds no settings (cut short, a stray comma, not an
//   object) has a copy kept beside it (SettingsFile::keepCopy) and stays at
//   its name until a change renames a new file over it, so that no window
//   ever reads it as missing: at start the domain starts empty and nothing
//   is written until the first change; found so at a change while the
//   window is open, it is written again with the values read last and the
//   change. A file cut to nothing is written again the same way, without a
//   copy. Until then, reads keep the values read last.
//
// A change that cannot be saved (the lock not had, the file refused, a
// damaged file of which no copy can be kept, a failed write) is kept for
// later only when it can never drop what another window stored:
// - An entry put in a list is kept, and put in again, when missing, at
//   every read, without changing anything else in the list. An entry
//   another window took out since comes back: the user's own addition
//   wins over a removal this window never saw. Do not "fix" that: the
//   other way round loses an entry the user chose to keep, untold.
// - Anything else (a value that is not a list, an entry taken out of a
//   list, a whole list stored) is saved at once or undone, and told every
//   time. A value kept for later could not be told apart from another
//   window's later choice that ends on the same value, nor, chosen while
//   the file could not be read, from anything the file holds later: set
//   again then, it would write over what the user chose since in another
//   window. So with a settings folder that is read-only or full, or a
//   settings file that cannot be read, no single setting can be changed
//   for the run ("Move to Trash" cannot be chosen; the Clean confirmation
//   still names the mode in its button). That is meant: do not keep values
//   again to "mend" it.
// What is kept is written with the next change that is saved, or by
// saveKept() when the window quits. Failures hold up writing only, and only
// while they last. Each lasting trouble is told once, through `noticed` (at
// start: startTrouble).
//
// A write whose new file stands at the name, but whose folder the disk
// could not sync after the rename, is saved: the window reads what it
// wrote, and the user is told that it may not survive a power cut.
class UserDefaults : public QObject {
    Q_OBJECT

public:
    // The program's own domain and the one its predecessor wrote.
    static const QString& standardDomain();
    static const QString& legacyDomain();

    // The folder that holds every domain's file: the user's configuration
    // folder, unless a test has pointed it elsewhere.
    static QString folder();
    static QString fileOf(const QString& domain);

    // The standard domain, one instance for the process, so that every
    // reader of a key hears of every write made here.
    static UserDefaults& standard();

    // Another domain, read now. No defaults when its file exists but holds
    // no settings, or cannot be read at all (then `trouble` says why); a
    // missing or empty file is an empty domain.
    struct Opening {
        std::unique_ptr<UserDefaults> defaults;
        std::optional<SettingsTrouble> trouble;
    };
    static Opening open(const QString& domain);

    ~UserDefaults() override;

    const QString& file() const { return file_; }

    bool contains(const QString& key);
    // An invalid QVariant when the key has no value.
    QVariant value(const QString& key);
    // A value that is not a list, saved at once or not at all (see above);
    // an invalid QVariant, as remove() gives, takes the key out. False when
    // it could not be saved: the setting is as the file holds it (as read
    // last, when the file cannot be read), announced through `changed` so
    // that every reader shows that again, and why is told, naming the
    // setting.
    bool setValue(const QString& key, const QVariant& value);
    bool remove(const QString& key);
    // Stores every value of `values` under its key in one change, saved at
    // once or not at all, and announces each key either way; none when
    // saved, else why not. Nothing is told: its caller says what was not
    // done.
    std::optional<SettingsTrouble> setValues(const QVariantMap& values);

    // Puts `entry` in the list kept under `key`, stored at once or kept
    // (see above).
    void addToList(const QString& key, const StoredList& list, const QString& entry);
    // Takes `entry` out of the list: saved at once, or not at all. An entry
    // this window holds only through its own addition not saved yet is
    // taken out with that addition, and nothing is written. False when it
    // could not be saved: the list is as it was, and why is told.
    bool removeFromList(const QString& key, const StoredList& list, const QString& entry);
    // Stores `value` as the whole list under `key`, as a removal is stored.
    bool storeList(const QString& key, const StoredList& list, const QVariant& value);

    // Whether every change made here is in the file: false while an entry
    // added to a list is kept in this window because it could not be saved
    // yet.
    bool saves() const { return keptEntries_.empty(); }

    // Tries once more to save the changes kept in this window. True when
    // none is left unsaved; otherwise `unsaved` (when given) is why.
    bool saveKept(std::optional<SettingsTrouble>* unsaved = nullptr);

    // What was wrong with the file when the domain was first read.
    const std::optional<SettingsTrouble>& startTrouble() const { return startTrouble_; }

signals:
    void changed(const QString& key);
    // What went wrong with the file since the start, in the status line's
    // words; delivered through the event loop, never from inside a read.
    void noticed(const QString& text);

private:
    // An entry put in a list in this window and not saved yet.
    struct KeptEntry {
        QString key;
        StoredList list;
        QString entry;
    };
    // A change saved at once or not at all, made on what the file holds
    // under the lock.
    using Now = std::function<void(QVariantMap& values)>;

    explicit UserDefaults(const QString& domain);

    // Stores the changes kept, one just made among them, and keeps them
    // when they cannot be saved.
    void saveOrKeep(const QStringList& keys);
    // Saves `now`, with the changes kept; false, with `now` not made and why
    // told, when it cannot be saved. `failed` gives the notice for the cause.
    bool saveNow(const QString& key, const Now& now,
                 const std::function<SettingsTrouble(const SettingsTrouble& cause)>& failed);
    // Saves `now`, with the changes kept, or leaves it unmade; why not.
    std::optional<SettingsTrouble> saveOrUndo(const Now& now);

    // Reads the file again unless its stamp shows it unchanged; at `file`,
    // the end of its links found once for a change.
    void refresh();
    void refreshAt(const QString& file);
    void takeLook(SettingsFile::Look look);
    // The values read last with the kept entries put in them.
    void makeValues();
    // What the file holds under `key`, as far as this window knows it.
    QVariant held(const QString& key) const;
    // Writes the kept changes, and `now`, into what the file holds now,
    // under the lock; why not, when it could not.
    std::optional<SettingsTrouble> save(const Now& now = {});
    // The kept changes could not be saved for `trouble`; told unless it is
    // what was told last.
    void keepUnsaved(const SettingsTrouble& trouble);
    // Once nothing is kept any more, nothing is left to tell of it.
    void forgetUnsavedWhenNoneKept();
    // Told unless it is what was told last, or, `always`, even then: for
    // what happened to one change just made.
    void tell(const SettingsTrouble& trouble, bool always = false);

    QString file_;
    // What the file held when last read (or the values read before, when
    // it held none since).
    QVariantMap read_;
    // What this window sees: read_ with the kept changes made on it.
    QVariantMap values_;
    std::vector<KeptEntry> keptEntries_;
    // What the file looked like when last seen, and its stamp.
    SettingsFile::Look::State seen_ = SettingsFile::Look::State::missing;
    std::optional<platform::FileStamp> stamp_;
    platform::FileRefusal refusal_;
    std::optional<SettingsTrouble> startTrouble_;
    // Why the kept changes were not saved, in words for the notice at quit;
    // empty while every change is saved.
    QString whyUnsaved_;
    // The notice told last, so that a trouble that lasts is told once; none
    // once the file is read and written again.
    std::optional<QString> told_;
};

namespace UserDefaultsTesting {

// Points the settings folder at `folder` and starts a new standard domain
// there; an empty folder goes back to the user's configuration folder.
// Tests call it first, so that they never read or write the real settings.
void setFolder(const QString& folder);

// How long a change waits for the lock, until the next setFolder(), so that
// a test of a lock held by another process need not wait the full time.
void setLockWait(int milliseconds);

}  // namespace UserDefaultsTesting
