#pragma once

#include "workspace/settings_file.h"
#include "workspace/settings_notice.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// One domain of stored settings: a JSON file named after the domain in the
// settings folder (see SettingsFile). Lives on the GUI thread.
//
// The values read are held only with the stamp of the file they came from:
// every read looks at the file's stamp first and reads the file again when
// it differs, so that every read sees the file as it is now, another
// window's changes included. Every change reads the file's
// current content, applies the change to it and replaces the file in one
// step, under an exclusive lock on "NAME.lock" beside it (a lock left by a
// process that died is broken), so that two windows never lose each
// other's changes. A link to a file is written through, the link kept.
//
// Whatever cannot be read is never written over:
// - a file that is not a regular file, cannot be read or is larger than
//   SettingsFile::maxBytes is left untouched, and the rest of the run keeps
//   the values read last (at start: none, so the defaults) and saves
//   nothing;
// - a file that holds no settings (cut short, a stray comma, not an
//   object) is moved aside in its folder at start, and the domain starts
//   empty; found so at a change while the window is open, it is moved aside
//   and the file written again with the values read last and the change. A
//   file cut to nothing is written again the same way, without a copy. Until
//   then, reads keep the values read last.
// Each of these is told once, through `noticed` (at start: startTrouble).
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

    // Whether changes reach the file: false once it was found unreadable.
    bool saves() const { return !memoryOnly_; }

    // What was wrong with the file when the domain was first read.
    const std::optional<SettingsTrouble>& startTrouble() const { return startTrouble_; }

signals:
    void changed(const QString& key);
    // What went wrong with the file since the start, in the status line's
    // words; delivered through the event loop, never from inside a read.
    void noticed(const QString& text);

private:
    explicit UserDefaults(const QString& domain);

    // Reads the file again unless its stamp shows it unchanged.
    void refresh();
    void takeLook(SettingsFile::Look look);
    void apply(const std::function<void(QVariantMap&)>& change);
    // From here on the run keeps its values in memory and saves nothing:
    // the file could not be read, or not written.
    void keepInMemory(const std::function<void(QVariantMap&)>& change, const SettingsTrouble& trouble);
    void tell(const SettingsTrouble& trouble);

    QString file_;
    // The values read last (or, once nothing is saved, the run's own).
    QVariantMap values_;
    // What the file looked like when last seen, and its stamp.
    SettingsFile::Look::State seen_ = SettingsFile::Look::State::missing;
    std::optional<platform::FileStamp> stamp_;
    bool memoryOnly_ = false;
    std::optional<SettingsTrouble> startTrouble_;
};

namespace UserDefaultsTesting {

// Points the settings folder at `folder` and starts a new standard domain
// there; an empty folder goes back to the user's configuration folder.
// Tests call it first, so that they never read or write the real settings.
void setFolder(const QString& folder);

}  // namespace UserDefaultsTesting
