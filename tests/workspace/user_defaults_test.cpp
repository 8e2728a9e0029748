#include "workspace/user_defaults.h"
#include "platform/file_name.h"
#include "platform/folder_listing.h"
#include "tests/support/scoped_environment.h"
#include "tests/workspace/shell_test_support.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <sys/stat.h>

namespace {

using shelltest::ShellTest;

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QJsonObject readJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

class UserDefaultsTest : public ShellTest {};

TEST_F(UserDefaultsTest, EachDomainIsAJsonFileInTheSettingsFolder) {
    EXPECT_EQ(UserDefaults::fileOf(UserDefaults::standardDomain()), configFolder() + QStringLiteral("/Velmoret.json"));
    EXPECT_EQ(UserDefaults::fileOf(UserDefaults::legacyDomain()),
              configFolder() + QStringLiteral("/local.tirnclone.TirnClone.json"));
}

TEST_F(UserDefaultsTest, WritesEveryValueAtOnceWithItsJsonType) {
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setValue(QStringLiteral("showMenuBar"), false);
    defaults.setValue(QStringLiteral("cleanScreenSeconds"), 60);
    defaults.setValue(QStringLiteral("appearance"), QStringLiteral("Dark"));

    const QJsonObject stored = readJson(settingsFile());
    EXPECT_TRUE(stored.value(QStringLiteral("showMenuBar")).isBool());
    EXPECT_FALSE(stored.value(QStringLiteral("showMenuBar")).toBool());
    EXPECT_EQ(stored.value(QStringLiteral("cleanScreenSeconds")).toVariant(), QVariant(qlonglong(60)));
    EXPECT_EQ(stored.value(QStringLiteral("appearance")).toString(), QStringLiteral("Dark"));
}

// Strings are written by our own writer: each reads back as it would had
// Qt's JSON writer written it, escapes, non-ASCII text and lone surrogates
// included, and a long one whole.
TEST_F(UserDefaultsTest, StringsReadBackAsQtsOwnWriterWouldHaveStoredThem) {
    const QString lone = QString(QChar(0xD800)) + u'x';
    const QStringList values{QStringLiteral("plain"), QStringLiteral("quote \" backslash \\ slash /"),
                             QStringLiteral("tab\tnew line\nreturn\rbell\x07"), QStringLiteral("caf\u00e9 \u6f22\U0001F600"),
                             lone, QString(), QString(200000, u'a') + u'"'};
    UserDefaults& defaults = UserDefaults::standard();
    for (qsizetype n = 0; n < values.size(); ++n) defaults.setValue(QStringLiteral("text") + QString::number(n), values[n]);
    defaults.setValue(QStringLiteral("list"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
    defaults.setValue(QStringLiteral("with \"quote\""), 1.5);

    const QJsonObject stored = readJson(settingsFile());
    ASSERT_EQ(stored.size(), values.size() + 2);
    for (qsizetype n = 0; n < values.size(); ++n) {
        const QJsonValue byQt = QJsonDocument::fromJson(QJsonDocument(QJsonArray{values[n]}).toJson()).array().at(0);
        EXPECT_EQ(stored.value(QStringLiteral("text") + QString::number(n)), byQt) << n;
    }
    EXPECT_EQ(stored.value(QStringLiteral("list")).toArray(), (QJsonArray{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(stored.value(QStringLiteral("with \"quote\"")).toDouble(), 1.5);
}

TEST_F(UserDefaultsTest, ReadsAFileBackWithTheTypesItHolds) {
    writeFile(UserDefaults::fileOf(QStringLiteral("written.by.hand")),
              R"({"flag": false, "count": 30, "big": 5000000000, "ratio": 1.5, "name": "30"})");
    const std::unique_ptr<UserDefaults> defaults = UserDefaults::open(QStringLiteral("written.by.hand")).defaults;
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->value(QStringLiteral("flag")).typeId(), QMetaType::Bool);
    EXPECT_EQ(defaults->value(QStringLiteral("count")).typeId(), QMetaType::Int);
    EXPECT_EQ(defaults->value(QStringLiteral("count")).toInt(), 30);
    EXPECT_EQ(defaults->value(QStringLiteral("big")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(defaults->value(QStringLiteral("ratio")).typeId(), QMetaType::Double);
    EXPECT_EQ(defaults->value(QStringLiteral("name")).typeId(), QMetaType::QString);
    EXPECT_FALSE(defaults->contains(QStringLiteral("missing")));
    EXPECT_FALSE(defaults->value(QStringLiteral("missing")).isValid());
}

TEST_F(UserDefaultsTest, AMissingDomainOpensEmptyAndAnUnreadableOneDoesNotOpen) {
    const std::unique_ptr<UserDefaults> missing = UserDefaults::open(QStringLiteral("never.written")).defaults;
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->contains(QStringLiteral("appearance")));

    writeFile(UserDefaults::fileOf(QStringLiteral("damaged")), "{\"appearance\": ");
    EXPECT_EQ(UserDefaults::open(QStringLiteral("damaged")).defaults, nullptr);
    writeFile(UserDefaults::fileOf(QStringLiteral("a.list")), "[1, 2]");
    EXPECT_EQ(UserDefaults::open(QStringLiteral("a.list")).defaults, nullptr);
}

TEST_F(UserDefaultsTest, TheStandardDomainAnnouncesEveryWrite) {
    UserDefaults& defaults = UserDefaults::standard();
    QSignalSpy changes(&defaults, &UserDefaults::changed);
    defaults.setValue(QStringLiteral("appearance"), QStringLiteral("Dark"));
    defaults.remove(QStringLiteral("appearance"));
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0][0].toString(), QStringLiteral("appearance"));
    EXPECT_FALSE(defaults.contains(QStringLiteral("appearance")));
}

// A start of the program: the standard domain opened afresh.
UserDefaults& restart(const QString& folder) {
    UserDefaultsTesting::setFolder(folder);
    return UserDefaults::standard();
}

TEST_F(UserDefaultsTest, ADamagedFileIsKeptBesideItBeforeAnythingIsWrittenAndTheDomainStartsEmpty) {
    const QByteArray values = R"({"excludedPaths": "[\"/srv/keep\"]", "cleanRemoval": "trash")";
    const struct {
        const char* what;
        QByteArray content;
    } cases[] = {
        {"cut short", values + R"(, "appea)"},
        {"a trailing comma", values + ",}"},
        {"a NUL byte", values + ',' + '\0' + R"("showAIEntry": false})"},
        {"a top-level array", '[' + values + "}]"},
        {"random bytes", QByteArray("\x8f\x02\xff\xd1 not settings \x00\x13", 20)},
    };
    QStringList kept;
    for (const auto& c : cases) {
        writeFile(settingsFile(), c.content);
        UserDefaults& defaults = restart(configFolder());
        ASSERT_TRUE(defaults.startTrouble()) << c.what;
        EXPECT_EQ(defaults.startTrouble()->file, settingsFile());
        const QString copy = defaults.startTrouble()->kept;
        EXPECT_EQ(QFileInfo(copy).absolutePath(), configFolder()) << c.what;
        EXPECT_TRUE(QFileInfo(copy).fileName().startsWith(QStringLiteral("Velmoret.json.damaged-"))) << c.what;
        EXPECT_FALSE(kept.contains(copy)) << c.what << ": an earlier copy was written over";
        kept.append(copy);

        EXPECT_FALSE(defaults.contains(QStringLiteral("cleanRemoval"))) << c.what;
        defaults.setValue(QStringLiteral("appearance"), QStringLiteral("Dark"));
        EXPECT_EQ(readJson(settingsFile()), (QJsonObject{{QStringLiteral("appearance"), QStringLiteral("Dark")}}));
    }
    for (qsizetype i = 0; i < kept.size(); ++i) EXPECT_EQ(readBytes(kept[i]), cases[i].content) << cases[i].what;

    // The file written since is sound; an empty one is what some writers
    // leave for a fresh domain.
    EXPECT_FALSE(restart(configFolder()).startTrouble());
    writeFile(settingsFile(), "");
    EXPECT_FALSE(restart(configFolder()).startTrouble());
    EXPECT_TRUE(QFile::exists(settingsFile()));
}

TEST_F(UserDefaultsTest, ADamagedFileThatCannotBeKeptIsNeverWrittenOver) {
    // Every name a copy of today could take is held by an earlier copy.
    const QString stem =
        settingsFile() + QStringLiteral(".damaged-") + QDate::currentDate().toString(Qt::ISODate);
    writeFile(stem, "earlier");
    for (int copy = 2; copy <= 100; ++copy) writeFile(stem + u'-' + QString::number(copy), "earlier");
    const QByteArray damaged = R"({"cleanRemoval": "trash",})";
    writeFile(settingsFile(), damaged);

    UserDefaults& defaults = restart(configFolder());
    ASSERT_TRUE(defaults.startTrouble());
    EXPECT_TRUE(defaults.startTrouble()->kept.isEmpty());
    defaults.setValue(QStringLiteral("appearance"), QStringLiteral("Dark"));
    EXPECT_EQ(defaults.value(QStringLiteral("appearance")), QVariant(QStringLiteral("Dark")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("cleanRemoval")));
    EXPECT_EQ(readBytes(settingsFile()), damaged);
    EXPECT_EQ(readBytes(stem), QByteArray("earlier"));
}

TEST_F(UserDefaultsTest, AHomeWhoseNameIsNotUtf8KeepsTheSettingsFile) {
    testsupport::ScopedEnvironment environment{"HOME", "XDG_CONFIG_HOME"};
    const QByteArray homeBytes = QFile::encodeName(home.root()) + "/h\xFF";
    ASSERT_EQ(::mkdir(homeBytes.constData(), 0700), 0);
    environment.set("HOME", homeBytes);
    environment.unset("XDG_CONFIG_HOME");
    UserDefaultsTesting::setFolder(QString());

    UserDefaults::standard().setValue(QStringLiteral("appearance"), QStringLiteral("Dark"));
    struct stat st {};
    ASSERT_EQ(::stat((homeBytes + "/.config/Velmoret.json").constData(), &st), 0);
    EXPECT_GT(st.st_size, 0);
    const std::unique_ptr<UserDefaults> reopened = UserDefaults::open(UserDefaults::standardDomain()).defaults;
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->value(QStringLiteral("appearance")).toString(), QStringLiteral("Dark"));

    // Nothing beside the home but the fixture's own folders.
    QStringList beside;
    for (const platform::FolderChild& child : platform::listFolder(home.root())) beside.append(child.name);
    beside.sort();
    EXPECT_EQ(beside,
              (QStringList{QStringLiteral("config"), QStringLiteral("home"), platform::fileNameText("h\xFF")}));
}

}  // namespace
