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
// damaged file of which no copy can be kept, a failed write) is kept as the
// change it was (an entry added, a value set) and made again on what the
// file holds at every read, so that this window goes on seeing it and
// nothing else the file holds; it is written with the next change that is
// saved, or by saveKept() when the window quits. Failures hold up writing
// only, and only while they last.
// Each trouble is told once, through `noticed` (at start: startTrouble).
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
    // Stored at once.
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Stores what `change` makes of the key's current value (an invalid
    // QVariant when it has none), read under the lock, so that a change
    // that depends on the value (an entry added to a list) never drops what
    // another window stored in the meantime.
    void update(const QString& key, const std::function<QVariant(const QVariant& current)>& change);

    // Whether every change made here is in the file: false while a change
    // is kept in this window because it could not be saved yet.
    bool saves() const { return kept_.empty(); }

    // Stores every value of `values` under its key, in one change.
    void setValues(const QVariantMap& values);

    // Forgets the changes kept unsaved, and what was told about them: for
    // the first start's copy of the legacy settings, which is made only when
    // it can be written (the next start tries again). Why they were not
    // saved, in words that follow "could not be written: ".
    QString dropKept();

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
    // A change made in this window, kept until it is in the file.
    using Change = std::function<void(QVariantMap& values)>;
    void change(const QStringList& keys, Change change);

    explicit UserDefaults(const QString& domain);

    // Reads the file again unless its stamp shows it unchanged; at `file`,
    // the end of its links found once for a change.
    void refresh();
    void refreshAt(const QString& file);
    void takeLook(SettingsFile::Look look);
    // The values read last with the kept changes made on them.
    void makeValues();
    // Writes the kept changes into what the file holds now, under the lock.
    bool save();
    // A kept change could not be saved for `trouble`; told unless it is
    // what was told last.
    void keepUnsaved(const SettingsTrouble& trouble);
    void tell(const SettingsTrouble& trouble);

    QString file_;
    // What the file held when last read (or the values read before, when
    // it held none since).
    QVariantMap read_;
    // What this window sees: read_ with the kept changes made on it.
    QVariantMap values_;
    std::vector<Change> kept_;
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
    // Counts dropKept() calls: a notice queued before one is not given.
    int generation_ = 0;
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
