#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantHash>

#include <memory>
#include <optional>

class QSettings;

// One domain of stored settings: a JSON file named after the domain in the
// settings folder, read and written through QSettings. JSON keeps the type
// of every value, so a bool reads back as a bool and a whole number as an
// int, which Qt's INI format would turn into text. Lives on the GUI thread.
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
    // reader of a key sees every write at once and hears of it. A file that
    // exists but cannot be read as settings (cut short, a stray comma or NUL,
    // not an object, random bytes) is moved aside in its folder before
    // anything is written, and the domain starts empty, so the user's values
    // are never written over. Should it not move, nothing is written to it.
    static UserDefaults& standard();

    // Another domain, opened afresh; none when its file exists but cannot be
    // read as settings. A missing file is an empty domain.
    static std::unique_ptr<UserDefaults> open(const QString& domain);

    ~UserDefaults() override;

    bool contains(const QString& key) const;
    // An invalid QVariant when the key has no value.
    QVariant value(const QString& key) const;
    // Stored at once.
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    // What became of a damaged file of this domain at start.
    struct DamagedFile {
        QString file;
        // Where it was moved ("Velmoret.json.damaged-2025-01-31", then "-2"
        // and so on, never over an earlier one); empty when it could not be
        // moved, and the domain then keeps its values in memory only.
        QString kept;
    };
    const std::optional<DamagedFile>& damagedFile() const { return damaged_; }

signals:
    void changed(const QString& key);

private:
    explicit UserDefaults(const QString& domain);

    // None while the values are stored in the domain's file.
    std::unique_ptr<QSettings> settings_;
    QVariantHash unsaved_;
    std::optional<DamagedFile> damaged_;
};

namespace UserDefaultsTesting {

// Points the settings folder at `folder` and starts a new standard domain
// there; an empty folder goes back to the user's configuration folder.
// Tests call it first, so that they never read or write the real settings.
void setFolder(const QString& folder);

}  // namespace UserDefaultsTesting
