#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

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
    // reader of a key sees every write at once and hears of it.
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

signals:
    void changed(const QString& key);

private:
    explicit UserDefaults(const QString& domain);

    std::unique_ptr<QSettings> settings_;
};

namespace UserDefaultsTesting {

// Points the settings folder at `folder` and starts a new standard domain
// there; an empty folder goes back to the user's configuration folder.
// Tests call it first, so that they never read or write the real settings.
void setFolder(const QString& folder);

}  // namespace UserDefaultsTesting
