#include "app/settings_migration.h"
#include "tests/support/temp_home.h"
#include "workspace/user_defaults.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

class SettingsMigrationTest : public ::testing::Test {
protected:
    SettingsMigrationTest() {
        QDir().mkpath(home.root() + QStringLiteral("/config"));
        UserDefaultsTesting::setFolder(home.root() + QStringLiteral("/config"));
    }
    ~SettingsMigrationTest() override { UserDefaultsTesting::setFolder(home.root() + QStringLiteral("/gone")); }

    static void writeLegacy(const QByteArray& json) {
        QFile file(UserDefaults::fileOf(UserDefaults::legacyDomain()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }

    static QByteArray legacyBytes() {
        QFile file(UserDefaults::fileOf(UserDefaults::legacyDomain()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static UserDefaults& standard() { return UserDefaults::standard(); }
    static bool migrated() { return standard().value(QStringLiteral("migratedLegacySettings")) == QVariant(true); }

    testsupport::TempHome home;
};

TEST_F(SettingsMigrationTest, CopiesTheEightKeysInOrder) {
    EXPECT_EQ(legacySettingsKeys(),
              (QStringList{QStringLiteral("excludedPaths"), QStringLiteral("cleanRemoval"),
                           QStringLiteral("includeInstallers"), QStringLiteral("keepScreenOnMode"),
                           QStringLiteral("cleanScreenSeconds"), QStringLiteral("showAIEntry"),
                           QStringLiteral("appearance"), QStringLiteral("showMenuBar")}));
}

TEST_F(SettingsMigrationTest, AFirstStartWithoutLegacySettingsOnlyMarksTheMigration) {
    migrateSettings();
    EXPECT_TRUE(migrated());
    for (const QString& key : legacySettingsKeys()) EXPECT_FALSE(standard().contains(key)) << key.toStdString();
}

TEST_F(SettingsMigrationTest, LegacyValuesAreCopiedUnchangedWithoutTouchingTheLegacyDomain) {
    const QByteArray legacy =
        R"({"cleanRemoval": "trash", "showMenuBar": false, "cleanScreenSeconds": 60, "appearance": 7,
            "excludedPaths": "[\"/Users/me/Library/Caches/x\"]", "unrelated": true})";
    writeLegacy(legacy);
    migrateSettings();
    EXPECT_EQ(standard().value(QStringLiteral("cleanRemoval")), QVariant(QStringLiteral("trash")));
    EXPECT_EQ(standard().value(QStringLiteral("showMenuBar")).typeId(), QMetaType::Bool);
    EXPECT_FALSE(standard().value(QStringLiteral("showMenuBar")).toBool());
    EXPECT_EQ(standard().value(QStringLiteral("cleanScreenSeconds")), QVariant(60));
    // A value of an unexpected type travels as it is; its reader falls back.
    EXPECT_EQ(standard().value(QStringLiteral("appearance")), QVariant(7));
    EXPECT_EQ(standard().value(QStringLiteral("excludedPaths")),
              QVariant(QStringLiteral("[\"/Users/me/Library/Caches/x\"]")));
    EXPECT_FALSE(standard().contains(QStringLiteral("unrelated")));
    EXPECT_FALSE(standard().contains(QStringLiteral("includeInstallers")));
    EXPECT_TRUE(migrated());
    EXPECT_EQ(legacyBytes(), legacy);
}

TEST_F(SettingsMigrationTest, AValueAlreadyInTheStandardDomainIsKept) {
    standard().setValue(QStringLiteral("appearance"), QStringLiteral("Dark"));
    writeLegacy(R"({"appearance": "Light", "showAIEntry": false})");
    migrateSettings();
    EXPECT_EQ(standard().value(QStringLiteral("appearance")), QVariant(QStringLiteral("Dark")));
    EXPECT_EQ(standard().value(QStringLiteral("showAIEntry")), QVariant(false));
}

TEST_F(SettingsMigrationTest, ALaterStartDoesNotCopyAgain) {
    migrateSettings();
    writeLegacy(R"({"cleanRemoval": "trash"})");
    migrateSettings();
    EXPECT_FALSE(standard().contains(QStringLiteral("cleanRemoval")));
}

TEST_F(SettingsMigrationTest, AnUnreadableLegacyDomainLeavesTheMigrationForTheNextStart) {
    writeLegacy(R"({"cleanRemoval": "tra)");
    migrateSettings();
    EXPECT_FALSE(migrated());
    EXPECT_FALSE(standard().contains(QStringLiteral("cleanRemoval")));

    writeLegacy(R"({"cleanRemoval": "trash"})");
    migrateSettings();
    EXPECT_TRUE(migrated());
    EXPECT_EQ(standard().value(QStringLiteral("cleanRemoval")), QVariant(QStringLiteral("trash")));
}

// A settings file that holds no settings at start is not written over by
// the migration: other windows open on it keep what they read until the
// user's first change. The mark cannot be read from it, so a later start
// that can read the file copies the old settings.
TEST_F(SettingsMigrationTest, ADamagedSettingsFileIsNotWrittenOverAtStart) {
    writeLegacy(R"({"cleanRemoval": "trash"})");
    const QString settings = UserDefaults::fileOf(UserDefaults::standardDomain());
    const QByteArray damaged = R"({"excludedPaths": "[\"/srv/keep\"]",})";
    {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    UserDefaultsTesting::setFolder(home.root() + QStringLiteral("/config"));
    EXPECT_FALSE(migrateSettings().has_value());
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);
    EXPECT_FALSE(migrated());

    standard().setValue(QStringLiteral("appearance"), QStringLiteral("Dark"));
    UserDefaultsTesting::setFolder(home.root() + QStringLiteral("/config"));
    migrateSettings();
    EXPECT_TRUE(migrated());
    EXPECT_EQ(standard().value(QStringLiteral("cleanRemoval")), QVariant(QStringLiteral("trash")));
    EXPECT_EQ(standard().value(QStringLiteral("appearance")), QVariant(QStringLiteral("Dark")));
}

// A pipe in the legacy file's place would hold the first start for ever.
// It is not opened: nothing is copied, the mark stays unset, and what was
// wrong is given back for the status line. The settings of this run are
// still saved.
TEST_F(SettingsMigrationTest, ALegacyFileThatCannotBeReadIsNotOpenedAndIsNamed) {
    const QString legacy = UserDefaults::fileOf(UserDefaults::legacyDomain());
    ASSERT_EQ(::mkfifo(QFile::encodeName(legacy).constData(), 0600), 0);
    const std::optional<SettingsTrouble> trouble = migrateSettings();
    ASSERT_TRUE(trouble.has_value());
    EXPECT_EQ(trouble->kind, SettingsTrouble::Kind::legacyRefused);
    EXPECT_EQ(trouble->file, legacy);
    EXPECT_FALSE(migrated());
    EXPECT_EQ(startSettingsNotice(trouble),
              QStringLiteral("The old settings file ") + legacy +
                  QStringLiteral(" could not be read: it is not a regular file. Its settings were not copied, so "
                                 "its \u201cNever clean\u201d list is not applied; Velmoret tries again at the next "
                                 "start."));
    standard().setValue(QStringLiteral("appearance"), QStringLiteral("Dark"));
    EXPECT_TRUE(standard().saves());

    // A settings file that cannot be read keeps nothing it is given: the
    // legacy settings wait for a start that can save them.
    QFile::remove(legacy);
    writeLegacy(R"({"cleanRemoval": "trash"})");
    const QString settings = UserDefaults::fileOf(UserDefaults::standardDomain());
    QFile::remove(settings);
    ASSERT_EQ(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
    UserDefaultsTesting::setFolder(home.root() + QStringLiteral("/config"));
    const std::optional<SettingsTrouble> unreadable = migrateSettings();
    ASSERT_TRUE(standard().startTrouble().has_value());
    EXPECT_EQ(startSettingsNotice(unreadable), settingsNotice(*standard().startTrouble()));
    EXPECT_FALSE(standard().contains(QStringLiteral("cleanRemoval")));
    EXPECT_FALSE(migrated());

    // Nor is the copy kept for a later change when the file's lock cannot
    // be had: the user is told that the old list is not applied, and the
    // next change saves that change alone.
    QFile::remove(settings);
    ASSERT_EQ(::mkfifo(QFile::encodeName(settings + QStringLiteral(".lock")).constData(), 0600), 0);
    UserDefaultsTesting::setFolder(home.root() + QStringLiteral("/config"));
    EXPECT_EQ(startSettingsNotice(migrateSettings()),
              QStringLiteral("The old settings were not copied, because the settings file ") + settings +
                  QStringLiteral(" could not be written: its lock file ") + settings +
                  QStringLiteral(".lock is not a regular file. Their \u201cNever clean\u201d list is not applied; "
                                 "Velmoret tries again at the next start."));
    EXPECT_TRUE(standard().saves());
    // With no old settings to copy, only the mark is missed: nothing to tell.
    QFile::remove(legacy);
    EXPECT_FALSE(migrateSettings().has_value());
    EXPECT_FALSE(migrated());
    QFile::remove(settings + QStringLiteral(".lock"));
    standard().setValue(QStringLiteral("appearance"), QStringLiteral("Dark"));
    EXPECT_FALSE(standard().contains(QStringLiteral("cleanRemoval")));
    EXPECT_FALSE(migrated());
    EXPECT_TRUE(QFile::exists(settings));
}

}  // namespace
