#include "workspace/user_defaults.h"
#include "workspace/settings_lock.h"
#include "platform/file_name.h"
#include "platform/file_store.h"
#include "platform/folder_listing.h"
#include "platform/lock_file.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/workspace/shell_test_support.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <utime.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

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

class UserDefaultsTest : public ShellTest {
protected:
    // A window of a new start, over the settings folder as it is now.
    Workspace& restartedWorkspace() {
        restarted_.reset();
        UserDefaultsTesting::setFolder(configFolder());
        restarted_ = std::make_unique<Workspace>(tools_, monitor_, Binding<bool>{[] { return true; }, [](const bool&) {}, {}});
        return *restarted_;
    }

private:
    DeviceTools tools_{nullptr};
    Monitor monitor_{[] { return SystemSample{}; }};
    std::unique_ptr<Workspace> restarted_;
};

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

// The copies of the settings file kept beside it, by name.
QStringList keptCopies(const QString& folder) {
    QStringList copies = QDir(folder).entryList({QStringLiteral("Velmoret.json.damaged-*")}, QDir::Files);
    copies.sort();
    return copies;
}

ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The copy named at start is a file of its own: a user who then mends the
// settings file in place (a shell's `>`, an editor writing through) before
// any change still has the damaged bytes, which may hold the whole "Never
// clean" list, in the copy. A copy that holds the same bytes is named
// again rather than kept twice.
TEST_F(UserDefaultsTest, TheCopyOfADamagedFileKeepsItsBytesWhenTheFileIsMendedInPlace) {
    const QByteArray damaged = R"({"excludedPaths": "[\"/srv/keep\"]", "cleanRemoval": "trash",})";
    const QString stem =
        settingsFile() + QStringLiteral(".damaged-") + QDate::currentDate().toString(Qt::ISODate);
    const struct {
        const char* what;
        // Put beside the damaged file before the window starts.
        void (*beside)(const QString& file, const QString& stem);
        // The copy named, after the stem; how many copies are beside it then.
        const char* named;
        int copies;
    } cases[] = {
        {"nothing", [](const QString&, const QString&) {}, "", 1},
        {"a second name of the file, left by a change whose write failed",
         [](const QString& file, const QString& stem) { ASSERT_EQ(platform::hardLink(file, stem), 0); }, "", 1},
        {"a copy of the same bytes, kept by an earlier window",
         [](const QString& file, const QString& stem) { ASSERT_TRUE(QFile::copy(file, stem)); }, "", 1},
        {"a copy of other damaged bytes",
         [](const QString&, const QString& stem) { testsupport::writeFile(stem, R"({"cleanRemoval": )"); }, "-2", 2},
    };
    for (const auto& c : cases) {
        for (const QString& copy : keptCopies(configFolder())) QFile::remove(configFolder() + u'/' + copy);
        writeFile(settingsFile(), damaged);
        c.beside(settingsFile(), stem);
        UserDefaults& defaults = restart(configFolder());
        ASSERT_TRUE(defaults.startTrouble()) << c.what;
        const QString kept = defaults.startTrouble()->kept;
        EXPECT_EQ(kept, stem + QLatin1String(c.named)) << c.what;
        EXPECT_EQ(keptCopies(configFolder()).size(), c.copies) << c.what;

        const ino_t file = inodeOf(settingsFile());
        writeFile(settingsFile(), R"({"cleanRemoval": "trash"})");
        ASSERT_EQ(inodeOf(settingsFile()), file) << c.what << ": not written in place";
        EXPECT_EQ(readBytes(kept).toStdString(), damaged.toStdString()) << c.what;
    }

    // Still damaged: a window started on it names the copy the first kept,
    // and its change writes the file without keeping another.
    for (const QString& copy : keptCopies(configFolder())) QFile::remove(configFolder() + u'/' + copy);
    writeFile(settingsFile(), damaged);
    const QString first = restart(configFolder()).startTrouble().value_or(SettingsTrouble{}).kept;
    ASSERT_FALSE(first.isEmpty());
    Workspace& second = restartedWorkspace();
    ASSERT_TRUE(UserDefaults::standard().startTrouble());
    EXPECT_EQ(UserDefaults::standard().startTrouble()->kept, first);
    second.addExclusion(QStringLiteral("/srv/here"));
    EXPECT_EQ(readJson(settingsFile()), (QJsonObject{{QStringLiteral("excludedPaths"), R"(["/srv/here"])"}}));
    EXPECT_EQ(keptCopies(configFolder()), QStringList{QFileInfo(first).fileName()});
    EXPECT_EQ(readBytes(first), damaged);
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
        // Left at its name until a change writes over it, so that no other
        // window reads the file as missing; a window started on it since
        // finds it kept already.
        EXPECT_EQ(readBytes(settingsFile()), c.content) << c.what;
        const QStringList copies = keptCopies(configFolder());
        UserDefaults& again = restart(configFolder());
        ASSERT_TRUE(again.startTrouble()) << c.what;
        EXPECT_EQ(again.startTrouble()->kept, copy) << c.what;
        EXPECT_EQ(keptCopies(configFolder()), copies) << c.what;

        EXPECT_FALSE(again.contains(QStringLiteral("cleanRemoval"))) << c.what;
        again.setValue(QStringLiteral("appearance"), QStringLiteral("Dark"));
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
    EXPECT_FALSE(defaults.setValue(QStringLiteral("appearance"), QStringLiteral("Dark")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("appearance")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("cleanRemoval")));
    EXPECT_EQ(readBytes(settingsFile()), damaged);
    EXPECT_EQ(readBytes(stem), QByteArray("earlier"));
}

// A hand edit that leaves a stray comma, or an editor that has cut the file
// short while saving, while the window is open: a change made then must not
// write the file with that one change alone, losing the list and the
// removal choice.
TEST_F(UserDefaultsTest, AFileDamagedWhileTheWindowIsOpenIsWrittenAgainFromTheValuesReadLast) {
    Workspace& ws = workspace();
    const QString stem =
        settingsFile() + QStringLiteral(".damaged-") + QDate::currentDate().toString(Qt::ISODate);
    writeFile(stem, "an earlier copy");
    const struct {
        const char* what;
        QByteArray (*damage)(const QByteArray& sound);
        bool kept;
    } cases[] = {
        {"a stray comma", [](const QByteArray& sound) { return sound.left(sound.lastIndexOf('}')) + ",}"; }, true},
        {"cut to zero bytes", [](const QByteArray&) { return QByteArray(); }, false},
        {"cut short", [](const QByteArray& sound) { return sound.left(sound.size() / 2); }, true},
        {"a list", [](const QByteArray& sound) { return '[' + sound + ']'; }, true},
    };
    for (const auto& c : cases) {
        ws.setExclusions({QStringLiteral("/srv/keep")});
        ws.cleanRemoval.set(CleanRemoval::trash);
        UserDefaults::standard().setValue(QStringLiteral("migratedLegacySettings"), true);
        ws.appearance.set(Appearance::light);
        QCoreApplication::processEvents();
        ws.statusLine.set(std::nullopt);
        const QStringList copiesBefore = keptCopies(configFolder());
        const QByteArray damaged = c.damage(readBytes(settingsFile()));
        writeFile(settingsFile(), damaged);

        // Read meanwhile, the values read last hold.
        EXPECT_EQ(ws.exclusions(), QSet<QString>{QStringLiteral("/srv/keep")}) << c.what;
        EXPECT_EQ(ws.cleanRemoval(), CleanRemoval::trash) << c.what;

        ws.appearance.set(Appearance::dark);
        QCoreApplication::processEvents();
        EXPECT_EQ(readJson(settingsFile()), (QJsonObject{{QStringLiteral("excludedPaths"), R"(["/srv/keep"])"},
                                                         {QStringLiteral("cleanRemoval"), QStringLiteral("trash")},
                                                         {QStringLiteral("migratedLegacySettings"), true},
                                                         {QStringLiteral("appearance"), QStringLiteral("Dark")}}))
            << c.what;
        QStringList added = keptCopies(configFolder());
        for (const QString& copy : copiesBefore) added.removeOne(copy);
        ASSERT_EQ(added.size(), c.kept ? 1 : 0) << c.what;
        ASSERT_TRUE(ws.statusLine().has_value()) << c.what;
        if (c.kept) {
            const QString copy = configFolder() + u'/' + added.first();
            EXPECT_EQ(readBytes(copy), damaged) << c.what;
            EXPECT_TRUE(ws.statusLine()->endsWith(QStringLiteral("The damaged file was kept as ") + copy + u'.'))
                << c.what << ": " << ws.statusLine()->toStdString();
        } else {
            EXPECT_TRUE(ws.statusLine()->contains(QStringLiteral("was empty"))) << ws.statusLine()->toStdString();
        }

        // Said once: the file is sound again.
        ws.statusLine.set(std::nullopt);
        ws.appearance.set(Appearance::system);
        QCoreApplication::processEvents();
        EXPECT_FALSE(ws.statusLine().has_value()) << c.what;
    }
    EXPECT_EQ(readBytes(stem), QByteArray("an earlier copy"));
}

// A damaged file kept, then the write that was to put the values read last
// back failing (a full disk): the damaged file still stands at its name,
// and reading it must not drop the list, which the next change saves.
TEST_F(UserDefaultsTest, ADamagedFileWhoseRewriteFailsKeepsTheValuesReadLast) {
    Workspace& ws = workspace();
    const QString keep = QStringLiteral("/srv/") + QString(2000, u'k');
    ws.setExclusions({keep});
    ws.cleanRemoval.set(CleanRemoval::trash);
    writeFile(settingsFile(), "{\"cleanRemoval\": ");

    // Files past 1 KiB cannot be written; the lock's few lines can.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit small{1024, limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    ws.appearance.set(Appearance::dark);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::signal(SIGXFSZ, oldSignal);
    ASSERT_EQ(readBytes(settingsFile()), QByteArray("{\"cleanRemoval\": "));
    ASSERT_EQ(keptCopies(configFolder()).size(), 1);

    EXPECT_EQ(ws.exclusions(), QSet<QString>{keep});
    EXPECT_EQ(ws.cleanRemoval(), CleanRemoval::trash);
    EXPECT_EQ(ws.appearance(), Appearance::light);
    ws.showAIEntry.set(false);
    EXPECT_EQ(readJson(settingsFile()),
              (QJsonObject{{QStringLiteral("excludedPaths"), QStringLiteral("[\"") + keep + QStringLiteral("\"]")},
                           {QStringLiteral("cleanRemoval"), QStringLiteral("trash")},
                           {QStringLiteral("showAIEntry"), false}}));
}

// Settings kept in a folder of dotfiles through a link: the link stays, the
// file it leads to is written, and a damaged one is kept beside that file.
TEST_F(UserDefaultsTest, ASettingsFileBehindALinkStaysBehindIt) {
    const QString dotfiles = home.root() + QStringLiteral("/dotfiles");
    testsupport::makeFolder(dotfiles);
    const QString kept = dotfiles + QStringLiteral("/velmoret.json");
    testsupport::writeFile(kept, R"({"cleanRemoval": "trash"})");
    testsupport::makeSymlink(kept, settingsFile());

    Workspace& ws = workspace();
    ASSERT_EQ(ws.cleanRemoval(), CleanRemoval::trash);
    writeFile(kept, R"({"cleanRemoval": "trash",})");
    ws.appearance.set(Appearance::dark);

    EXPECT_TRUE(QFileInfo(settingsFile()).isSymLink());
    EXPECT_EQ(readJson(kept), (QJsonObject{{QStringLiteral("cleanRemoval"), QStringLiteral("trash")},
                                           {QStringLiteral("appearance"), QStringLiteral("Dark")}}));
    const QStringList copies = QDir(dotfiles).entryList({QStringLiteral("velmoret.json.damaged-*")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(readBytes(dotfiles + u'/' + copies.first()), QByteArray(R"({"cleanRemoval": "trash",})"));
}

// Another window, or another copy of the program, writes the file whole
// and renames it in, as this one does.
void storeAsAnotherWindow(const QString& file, const QJsonObject& values) {
    ASSERT_TRUE(platform::replaceFile(file, QJsonDocument(values).toJson()));
}

// What another window stored is what the next read gives and what the next
// change starts from: an entry added here keeps the one added there, and a
// removal choice made there holds here.
TEST_F(UserDefaultsTest, EveryReadAndChangeStartsFromWhatTheFileHoldsNow) {
    Workspace& ws = workspace();
    ws.setExclusions({QStringLiteral("/old")});
    ASSERT_EQ(ws.cleanRemoval(), CleanRemoval::permanent);

    storeAsAnotherWindow(settingsFile(), QJsonObject{{QStringLiteral("excludedPaths"), R"(["/old","/there"])"},
                                                     {QStringLiteral("cleanRemoval"), QStringLiteral("trash")}});
    EXPECT_EQ(ws.cleanRemoval(), CleanRemoval::trash);
    ws.addExclusion(QStringLiteral("/here"));
    EXPECT_EQ(readJson(settingsFile()).value(QStringLiteral("excludedPaths")).toString(),
              QStringLiteral(R"(["/here","/old","/there"])"));

    storeAsAnotherWindow(settingsFile(), QJsonObject{{QStringLiteral("excludedPaths"), R"(["/here","/there"])"}});
    ws.removeExclusion(QStringLiteral("/there"));
    EXPECT_EQ(ws.exclusions(), QSet<QString>{QStringLiteral("/here")});
    EXPECT_EQ(ws.cleanRemoval(), CleanRemoval::permanent);
}

// A lock left by a program that died while it wrote is no reason to stop
// saving.
TEST_F(UserDefaultsTest, ALockLeftByADeadProcessIsBroken) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    writeFile(settingsFile() + QStringLiteral(".lock"),
              QByteArray::number(child) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n' +
                  QSysInfo::machineHostName().toUtf8() + '\n');

    UserDefaults& defaults = UserDefaults::standard();
    defaults.setValue(QStringLiteral("appearance"), QStringLiteral("Dark"));
    EXPECT_TRUE(defaults.saves());
    EXPECT_EQ(readJson(settingsFile()).value(QStringLiteral("appearance")).toString(), QStringLiteral("Dark"));
}

// Two windows that judged one old link at the lock's name must not both
// remove what stands there: the one held up (preempted) between its last
// look and the removal would remove the lock the other made meanwhile, and
// both would write at once. The other waits for the guard instead, and is
// refused with the reason when its wait runs out first.
TEST_F(UserDefaultsTest, TwoRemoversOfOneOldLinkNeverRemoveALockMadeBetween) {
    const QString file = settingsFile();
    const QString lock = file + QStringLiteral(".lock");
    testsupport::makeSymlink(QStringLiteral("Velmoret.json.gone"), lock);
    testsupport::setTimes(lock, testsupport::now() - 2 * 3600);
    std::unique_ptr<SettingsLock> other;
    bool otherHad = false;
    int removals = 0;
    platform::LockFileTesting::setBeforeGuardedRemoval([&] {
        if (removals++ > 0) return;
        other = std::make_unique<SettingsLock>(file);
        otherHad = other->take(300);
    });
    auto first = std::make_unique<SettingsLock>(file);
    const bool firstHad = first->take(3000);
    platform::LockFileTesting::setBeforeGuardedRemoval({});

    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(firstHad);
    EXPECT_FALSE(firstHad && otherHad) << "two windows held the lock at once";
    EXPECT_EQ(other->failure(), SettingsLock::Failure::guardHeld);
    EXPECT_EQ(other->failureText(), QStringLiteral("another window held the guard ") + lock +
                                        QStringLiteral(".guard of its lock file longer than a change waits"));
    // The one lock at the name is held; once let go, the other takes it.
    const int probe = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
    ::close(probe);
    first.reset();
    EXPECT_TRUE(other->take(300));
    EXPECT_TRUE(QFileInfo(lock + QStringLiteral(".guard")).isFile());
}

// A lock file as QLockFile writes it: holder's process id, application and
// machine, a line each.
QByteArray lockContent(qint64 pid, const QByteArray& host) {
    return QByteArray::number(pid) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n' + host + '\n';
}

QByteArray thisMachine() { return QSysInfo::machineHostName().toUtf8(); }

// A process id no process has: a child that has ended.
pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Another window holding the lock for as long as it wants: the lock file
// written as QLockFile writes it, for a live process, and locked (flock)
// as QLockFile's holder locks it. Released as QLockFile releases it: the
// file removed, then the descriptor closed.
struct HeldLock {
    explicit HeldLock(const QString& lockPath, qint64 pid = ::getpid()) : path(lockPath) {
        testsupport::writeFile(path, lockContent(pid, thisMachine()));
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldLock() { release(); }
    void release() {
        if (fd < 0) return;
        QFile::remove(path);
        ::close(fd);
        fd = -1;
    }
    QString path;
    int fd = -1;
};

// A window that once missed the lock goes on reading the file as it is:
// what another window stores reaches its reads (its review filter, the
// removal choice at confirmation), and the entry it added, kept, is put in
// again on what it reads and written with the next change that gets the
// lock. A value chosen meanwhile is undone, never written later.
TEST_F(UserDefaultsTest, AChangeThatMissesTheLockIsKeptAndSavedWithTheNextChange) {
    Workspace& ws = workspace();
    ws.setExclusions({QStringLiteral("/old")});
    UserDefaultsTesting::setLockWait(300);
    QSignalSpy notices(&UserDefaults::standard(), &UserDefaults::noticed);
    HeldLock held(settingsFile() + QStringLiteral(".lock"));

    ws.addExclusion(QStringLiteral("/here"));
    ws.appearance.set(Appearance::dark);
    EXPECT_FALSE(UserDefaults::standard().saves());
    EXPECT_EQ(ws.appearance(), Appearance::light);
    EXPECT_EQ(readJson(settingsFile()).value(QStringLiteral("excludedPaths")).toString(), QStringLiteral(R"(["/old"])"));
    QCoreApplication::processEvents();
    ASSERT_EQ(notices.size(), 2);
    const QString told = notices[0][0].toString();
    EXPECT_TRUE(told.contains(QStringLiteral("could not be written: another window held its lock file ")))
        << told.toStdString();
    EXPECT_TRUE(told.endsWith(QStringLiteral("The entry added to \u201cNever clean\u201d could not be saved yet; "
                                             "Velmoret applies it in this window and saves it with the next change.")))
        << told.toStdString();
    EXPECT_TRUE(notices[1][0].toString().startsWith(QStringLiteral("\u201cAppearance\u201d was not changed: ")))
        << notices[1][0].toString().toStdString();

    // The other window removes "/old", keeps "/there" and chooses the Trash.
    storeAsAnotherWindow(settingsFile(), QJsonObject{{QStringLiteral("excludedPaths"), R"(["/there"])"},
                                                     {QStringLiteral("cleanRemoval"), QStringLiteral("trash")}});
    EXPECT_EQ(ws.exclusions(), (QSet<QString>{QStringLiteral("/here"), QStringLiteral("/there")}));
    EXPECT_EQ(ws.cleanRemoval(), CleanRemoval::trash);
    EXPECT_EQ(ws.appearance(), Appearance::light);

    held.release();
    ws.showAIEntry.set(false);
    EXPECT_TRUE(UserDefaults::standard().saves());
    EXPECT_EQ(readJson(settingsFile()), (QJsonObject{{QStringLiteral("excludedPaths"), R"(["/here","/there"])"},
                                                     {QStringLiteral("cleanRemoval"), QStringLiteral("trash")},
                                                     {QStringLiteral("showAIEntry"), false}}));
    QCoreApplication::processEvents();
    ASSERT_EQ(notices.size(), 3);
    EXPECT_TRUE(notices[2][0].toString().contains(QStringLiteral("are saved in")))
        << notices[2][0].toString().toStdString();
}

// Kept changes are tried once more at quit; still unsaved then, the quit
// says so, with the reason.
TEST_F(UserDefaultsTest, AChangeStillUnsavedAtQuitIsTold) {
    Workspace& ws = restartedWorkspace();
    UserDefaults& defaults = UserDefaults::standard();
    UserDefaultsTesting::setLockWait(200);
    std::optional<SettingsTrouble> unsaved;
    EXPECT_TRUE(defaults.saveKept(&unsaved));
    {
        HeldLock held(settingsFile() + QStringLiteral(".lock"));
        ws.addExclusion(QStringLiteral("/here"));
        EXPECT_FALSE(defaults.saveKept(&unsaved));
        ASSERT_TRUE(unsaved);
        const QString told = settingsNotice(*unsaved);
        EXPECT_TRUE(told.contains(QStringLiteral("another window held its lock file"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("lost now that Velmoret quits"))) << told.toStdString();
    }
    EXPECT_TRUE(defaults.saveKept(&unsaved));
    EXPECT_EQ(readJson(settingsFile()).value(QStringLiteral("excludedPaths")).toString(),
              QStringLiteral(R"(["/here"])"));
}

QString storedList(const QString& file) {
    return readJson(file).value(QStringLiteral("excludedPaths")).toString();
}

// An entry added and taken out again while another process holds the lock
// leaves nothing to save, so nothing the file holds by the next change is
// dropped: not the entry another window stored meanwhile, nor anything
// else.
TEST_F(UserDefaultsTest, AnEntryAddedAndRemovedWhileUnsavedDropsNothingAnotherWindowStores) {
    const struct {
        const char* what;
        bool lockHeld;
        bool otherStores;
        QString list;
    } cases[] = {
        {"lock held, the other window stores the entry", true, true, QStringLiteral(R"(["/old","/x"])")},
        {"lock free, the other window stores the entry", false, true, QStringLiteral(R"(["/old","/x"])")},
        {"lock held, nobody stores it", true, false, QStringLiteral(R"(["/old"])")},
    };
    for (const auto& c : cases) {
        Workspace& ws = workspace();
        ASSERT_TRUE(ws.setExclusions({QStringLiteral("/old")})) << c.what;
        UserDefaultsTesting::setLockWait(200);
        QSignalSpy notices(&UserDefaults::standard(), &UserDefaults::noticed);
        {
            std::optional<HeldLock> held;
            if (c.lockHeld) held.emplace(settingsFile() + QStringLiteral(".lock"));
            ws.addExclusion(QStringLiteral("/x"));
            EXPECT_EQ(UserDefaults::standard().saves(), !c.lockHeld) << c.what;
            EXPECT_TRUE(ws.removeExclusion(QStringLiteral("/x"))) << c.what;
            EXPECT_TRUE(UserDefaults::standard().saves()) << c.what;
            EXPECT_EQ(ws.exclusions(), QSet<QString>{QStringLiteral("/old")}) << c.what;
        }
        if (c.otherStores)
            storeAsAnotherWindow(settingsFile(), QJsonObject{{QStringLiteral("excludedPaths"), R"(["/old","/x"])"}});
        ws.appearance.set(Appearance::dark);
        EXPECT_EQ(storedList(settingsFile()), c.list) << c.what;
        std::optional<SettingsTrouble> unsaved;
        EXPECT_TRUE(UserDefaults::standard().saveKept(&unsaved)) << c.what;
        QCoreApplication::processEvents();
        for (const QList<QVariant>& notice : notices)
            EXPECT_FALSE(notice[0].toString().contains(QStringLiteral("are saved in"))) << c.what;
        EXPECT_EQ(notices.size(), c.lockHeld ? 1 : 0) << c.what;
    }
}

// An entry taken out of the list, or a whole list stored, is saved at once
// or undone: kept for later, it would be made again on what another window
// stores meanwhile and drop its entry. Each try that fails says why, even
// in the words said last; the entry added here stays kept.
TEST_F(UserDefaultsTest, ARemovalThatCannotBeSavedIsUndoneAndToldEachTime) {
    const QString lock = settingsFile() + QStringLiteral(".lock");
    enum class Block { heldLock, lockNoFile, fileNoFile };
    const struct {
        const char* what;
        Block block;
        const char* why;
    } cases[] = {
        {"another process holds the lock", Block::heldLock,
         "could not be written (another window held its lock file "},
        {"the lock is a pipe", Block::lockNoFile, "could not be written (its lock file "},
        {"the file has become a folder", Block::fileNoFile, "could not be read (it is not a regular file)"},
    };
    for (const auto& c : cases) {
        QFile::remove(lock);
        QDir(settingsFile()).removeRecursively();
        Workspace& ws = restartedWorkspace();
        UserDefaultsTesting::setLockWait(200);
        ASSERT_TRUE(ws.setExclusions({QStringLiteral("/old"), QStringLiteral("/x")})) << c.what;
        std::optional<HeldLock> held;
        switch (c.block) {
        case Block::heldLock:
            held.emplace(lock);
            break;
        case Block::lockNoFile:
            ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0644), 0);
            break;
        case Block::fileNoFile:
            QFile::remove(settingsFile());
            testsupport::makeFolder(settingsFile());
            break;
        }
        ws.addExclusion(QStringLiteral("/here"));
        QCoreApplication::processEvents();
        QSignalSpy notices(&UserDefaults::standard(), &UserDefaults::noticed);
        QSignalSpy changes(&UserDefaults::standard(), &UserDefaults::changed);

        EXPECT_FALSE(ws.removeExclusion(QStringLiteral("/x"))) << c.what;
        EXPECT_FALSE(ws.removeExclusion(QStringLiteral("/x"))) << c.what;
        EXPECT_FALSE(ws.setExclusions({QStringLiteral("/here")})) << c.what;
        EXPECT_EQ(changes.size(), 0) << c.what;
        EXPECT_EQ(ws.exclusions(), (QSet<QString>{QStringLiteral("/here"), QStringLiteral("/old"), QStringLiteral("/x")}))
            << c.what;
        QCoreApplication::processEvents();
        ASSERT_EQ(notices.size(), 3) << c.what;
        const QString told = notices[0][0].toString();
        EXPECT_TRUE(told.startsWith(QStringLiteral("/x could not be removed from \u201cNever clean\u201d now: the "
                                                   "settings file ") +
                                    settingsFile() + u' ' + QLatin1String(c.why)))
            << told.toStdString();
        EXPECT_TRUE(told.endsWith(QStringLiteral("). Try again."))) << told.toStdString();
        EXPECT_EQ(notices[1][0].toString(), told) << c.what;
        EXPECT_TRUE(notices[2][0].toString().startsWith(
            QStringLiteral("The \u201cNever clean\u201d list could not be stored now: the settings file ")))
            << notices[2][0].toString().toStdString();

        // Free again: the removal is saved, with the entry kept meanwhile.
        held.reset();
        QFile::remove(lock);
        QDir(settingsFile()).removeRecursively();
        storeAsAnotherWindow(settingsFile(), QJsonObject{{QStringLiteral("excludedPaths"), R"(["/old","/x"])"}});
        EXPECT_TRUE(ws.removeExclusion(QStringLiteral("/x"))) << c.what;
        EXPECT_TRUE(UserDefaults::standard().saves()) << c.what;
        EXPECT_EQ(storedList(settingsFile()), QStringLiteral(R"(["/here","/old"])")) << c.what;
    }
}

// An entry added here while the lock is held, then stored by another
// window too: taking it out is a removal of the other window's entry, so
// it is saved at once or not at all, never dropped with the addition alone.
TEST_F(UserDefaultsTest, TakingOutAnEntryAnotherWindowStoredTooIsSavedAtOnceOrNotAtAll) {
    Workspace& ws = workspace();
    UserDefaultsTesting::setLockWait(200);
    std::optional<HeldLock> held(std::in_place, settingsFile() + QStringLiteral(".lock"));
    ws.addExclusion(QStringLiteral("/x"));
    storeAsAnotherWindow(settingsFile(), QJsonObject{{QStringLiteral("excludedPaths"), R"(["/x"])"}});
    EXPECT_FALSE(ws.removeExclusion(QStringLiteral("/x")));
    EXPECT_EQ(ws.exclusions(), QSet<QString>{QStringLiteral("/x")});
    EXPECT_FALSE(UserDefaults::standard().saves());

    held.reset();
    EXPECT_TRUE(ws.removeExclusion(QStringLiteral("/x")));
    EXPECT_TRUE(UserDefaults::standard().saves());
    EXPECT_EQ(storedList(settingsFile()), QStringLiteral("[]"));
}

// A value chosen while the lock is held is undone at once and never
// written later, so whatever another window stores meanwhile stands. Each
// try says why, naming the setting, even in the words said last; the entry
// added meanwhile is kept and saved with the next change.
TEST_F(UserDefaultsTest, AValueThatMissesTheLockIsUndoneAndToldEachTime) {
    const QString notChanged = QStringLiteral("\u201cWhen cleaning\u201d was not changed: the settings file ");
    const struct {
        const char* what;
        QJsonObject other;
        CleanRemoval removal;
    } cases[] = {
        {"the other window chooses the Trash",
         {{QStringLiteral("cleanRemoval"), QStringLiteral("trash")}, {QStringLiteral("appearance"), QStringLiteral("Dark")}},
         CleanRemoval::trash},
        {"the other window changes something else", {{QStringLiteral("appearance"), QStringLiteral("Dark")}},
         CleanRemoval::permanent},
    };
    for (const auto& c : cases) {
        QFile::remove(settingsFile());
        Workspace& ws = restartedWorkspace();
        UserDefaultsTesting::setLockWait(200);
        ASSERT_TRUE(UserDefaults::standard().setValue(QStringLiteral("cleanRemoval"), QStringLiteral("trash")));
        QSignalSpy notices(&UserDefaults::standard(), &UserDefaults::noticed);
        QSignalSpy changes(&UserDefaults::standard(), &UserDefaults::changed);
        {
            HeldLock held(settingsFile() + QStringLiteral(".lock"));
            ws.cleanRemoval.set(CleanRemoval::permanent);
            EXPECT_EQ(ws.cleanRemoval(), CleanRemoval::trash) << c.what;
            ws.cleanRemoval.set(CleanRemoval::permanent);
            ws.showAIEntry.set(false);
            ws.addExclusion(QStringLiteral("/here"));
            storeAsAnotherWindow(settingsFile(), c.other);
        }
        // Each undone choice is announced, so that its picker shows the
        // value that stands.
        EXPECT_EQ(changes.count(), 4) << c.what;
        EXPECT_EQ(ws.cleanRemoval(), c.removal) << c.what;
        EXPECT_TRUE(ws.showAIEntry()) << c.what;
        ws.includeInstallers.set(false);
        EXPECT_TRUE(UserDefaults::standard().saves()) << c.what;
        QJsonObject expected = c.other;
        expected.insert(QStringLiteral("includeInstallers"), false);
        expected.insert(QStringLiteral("excludedPaths"), QStringLiteral(R"(["/here"])"));
        EXPECT_EQ(readJson(settingsFile()), expected) << c.what;
        QCoreApplication::processEvents();
        QStringList told;
        for (const QList<QVariant>& notice : notices) told.append(notice[0].toString());
        ASSERT_EQ(told.size(), 5) << c.what << ": " << told.join(u'|').toStdString();
        EXPECT_TRUE(told[0].startsWith(notChanged)) << told[0].toStdString();
        EXPECT_TRUE(told[0].endsWith(QStringLiteral(" longer than a change waits). Try again.")))
            << told[0].toStdString();
        EXPECT_EQ(told[1], told[0]) << c.what;
        EXPECT_TRUE(told[2].startsWith(QStringLiteral("\u201cAI tools link\u201d was not changed: "))) << c.what;
        EXPECT_TRUE(told[4].contains(QStringLiteral("are saved in"))) << told[4].toStdString();
    }
}

// Two windows on one home, this one unable to save a choice: once with the
// lock held when another window then makes the same choice and goes back
// on it, once with the file damaged at this window's start. Either way the
// choice is undone at once, the setting shows what the file holds and the
// notice names it, and this window's next change leaves the other window's
// later choice in the file.
TEST_F(UserDefaultsTest, AChoiceNotSavedIsUndoneSoThatAnotherWindowsLaterChoiceStands) {
    const struct {
        const char* what;
        QByteArray file;
        const char* key;
        const char* chosen;
        // What the other window then stores, one choice after another.
        std::vector<const char*> others;
        // What this window shows right after its failed change.
        QVariant shown;
        const char* title;
    } cases[] = {
        {"the lock held, the other window choosing the same and going back", R"({"cleanRemoval": "trash"})",
         "cleanRemoval", "permanent", {"permanent", "trash"}, QStringLiteral("trash"), "When cleaning"},
        {"the file damaged at start, the lock held", R"({"appearance": "Dark",)", "appearance", "Dark", {"Light"},
         QVariant(), "Appearance"},
    };
    for (const auto& c : cases) {
        const QString key = QLatin1String(c.key);
        QFile::remove(settingsFile());
        for (const QString& copy : keptCopies(configFolder())) QFile::remove(configFolder() + u'/' + copy);
        writeFile(settingsFile(), c.file);
        Workspace& ws = restartedWorkspace();
        UserDefaults& defaults = UserDefaults::standard();
        UserDefaultsTesting::setLockWait(200);
        QSignalSpy notices(&defaults, &UserDefaults::noticed);
        {
            HeldLock held(settingsFile() + QStringLiteral(".lock"));
            EXPECT_FALSE(defaults.setValue(key, QLatin1String(c.chosen))) << c.what;
            EXPECT_EQ(defaults.value(key), c.shown) << c.what;
            EXPECT_TRUE(defaults.saves()) << c.what;
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(notices.size(), 1) << c.what;
        EXPECT_TRUE(notices[0][0].toString().startsWith(QStringLiteral("\u201c") + QLatin1String(c.title) +
                                                        QStringLiteral("\u201d was not changed: ")))
            << notices[0][0].toString().toStdString();
        for (const char* other : c.others)
            storeAsAnotherWindow(settingsFile(), QJsonObject{{key, QLatin1String(other)}});

        ws.includeInstallers.set(false);
        EXPECT_EQ(readJson(settingsFile()).value(key).toString(), QLatin1String(c.others.back())) << c.what;
        EXPECT_EQ(defaults.value(key), QVariant(QLatin1String(c.others.back()))) << c.what;
        QCoreApplication::processEvents();
        for (const QList<QVariant>& notice : notices)
            EXPECT_FALSE(notice[0].toString().contains(QStringLiteral("are saved in"))) << c.what;
    }
}

// What may stand at the lock's name. Nothing that is not a regular file is
// opened (a pipe would hold the window, a device never end) and a link is
// never followed: such a lock cannot be had, at once, unless it is a link
// as old as a stale lock, which goes. A lock whose holder is gone (its
// process ended, or a lock not in the lock's form left long ago, however
// large) is removed whoever owns it when the folder allows; one a live
// process holds is never broken. A lock that cannot be read is refused at
// once, with the true reason, until it is older than any write could last.
// Each is judged in a child, as another user where ownership matters, whose
// peak memory shows that no lock is read whole.
TEST_F(UserDefaultsTest, EachKindOfLockIsTakenOrRefusedWithoutHoldingTheWindow) {
    // A folder nobody (who is not root) may write in, as a user's own.
    QByteArray shared = QFile::encodeName(QDir::tempPath()) + "/velmoret-lock-XXXXXX";
    ASSERT_NE(::mkdtemp(shared.data()), nullptr);
    const QString folder = QFile::decodeName(shared);
    ASSERT_EQ(::chown(shared.constData(), 65534, 65534), 0);
    const QString lock = folder + QStringLiteral("/Velmoret.json.lock");
    // What a link case leads to; it must be left as it was.
    const QString target = lock + QStringLiteral(".target");
    const std::int64_t twoHoursAgo = testsupport::now() - 2 * 3600;
    using Failure = SettingsLock::Failure;
    const struct {
        const char* what;
        void (*make)(const QString& lock, std::int64_t old);
        bool asNobody;
        Failure failure;
        bool lockStays;
        // What failureText() says, when it matters.
        const char* says;
    } cases[] = {
        {"a pipe", [](const QString& l, std::int64_t) { ASSERT_EQ(::mkfifo(QFile::encodeName(l).constData(), 0644), 0); },
         false, Failure::notRegular, true, " is not a regular file"},
        {"a link to a device",
         [](const QString& l, std::int64_t) { testsupport::makeSymlink(QStringLiteral("/dev/zero"), l); }, false,
         Failure::notRegular, true, " is not a regular file"},
        {"a link to a pipe",
         [](const QString& l, std::int64_t) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(l + QStringLiteral(".pipe")).constData(), 0644), 0);
             testsupport::makeSymlink(l + QStringLiteral(".pipe"), l);
         },
         false, Failure::notRegular, true, nullptr},
        {"a folder", [](const QString& l, std::int64_t) { testsupport::makeFolder(l); }, false, Failure::notRegular,
         true, nullptr},
        {"an ended process's lock",
         [](const QString& l, std::int64_t) { testsupport::writeFile(l, lockContent(endedProcess(), thisMachine())); },
         false, Failure::none, false, nullptr},
        {"an ended process's lock of root, mode 644, taken as another user",
         [](const QString& l, std::int64_t) {
             testsupport::writeFile(l, lockContent(endedProcess(), thisMachine()));
             ASSERT_EQ(::chmod(QFile::encodeName(l).constData(), 0644), 0);
         },
         true, Failure::none, false, nullptr},
        {"an ended process's lock of root in a folder the user may not change",
         [](const QString& l, std::int64_t) {
             testsupport::writeFile(l, lockContent(endedProcess(), thisMachine()));
             const QByteArray folder = QFile::encodeName(QFileInfo(l).path());
             ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
         },
         true, Failure::staleKept, true, nullptr},
        {"another machine's lock left long ago",
         [](const QString& l, std::int64_t) {
             testsupport::writeFile(l, lockContent(1, "elsewhere"));
             const struct utimbuf old{::time(nullptr) - 3600, ::time(nullptr) - 3600};
             ASSERT_EQ(::utime(QFile::encodeName(l).constData(), &old), 0);
         },
         false, Failure::none, false, nullptr},
        {"root's lock held by a live process, as another user",
         [](const QString& l, std::int64_t) { testsupport::writeFile(l, lockContent(::getpid(), thisMachine())); },
         true, Failure::busy, true, "another window held its lock file "},
        {"a lock of 1 GB of zero bytes left two hours ago",
         [](const QString& l, std::int64_t old) {
             testsupport::writeSparseFile(l, 1024 * testsupport::kMiB);
             testsupport::setTimes(l, old);
         },
         false, Failure::none, false, nullptr},
        {"a lock without a process id left two hours ago",
         [](const QString& l, std::int64_t old) {
             testsupport::writeFile(l, "Velmoret\nnot a lock\n");
             testsupport::setTimes(l, old);
         },
         false, Failure::none, false, nullptr},
        {"a lock without a process id made just now",
         [](const QString& l, std::int64_t) { testsupport::writeFile(l, "Velmoret\nnot a lock\n"); }, false,
         Failure::unjudged, true, " holds no lock of a window and is too recent to be removed"},
        {"a link to a 1 GB file of the user's, left two hours ago",
         [](const QString& l, std::int64_t old) {
             testsupport::writeSparseFile(l + QStringLiteral(".target"), 1024 * testsupport::kMiB);
             testsupport::setTimes(l + QStringLiteral(".target"), old);
             testsupport::makeSymlink(l + QStringLiteral(".target"), l);
             testsupport::setTimes(l, old);
         },
         false, Failure::none, false, nullptr},
        {"a link made just now to a live process's lock",
         [](const QString& l, std::int64_t) {
             testsupport::writeFile(l + QStringLiteral(".target"), lockContent(::getpid(), thisMachine()));
             testsupport::makeSymlink(l + QStringLiteral(".target"), l);
         },
         false, Failure::notRegular, true, " is not a regular file"},
        {"root's lock of mode 600 left by an ended process, taken as another user",
         [](const QString& l, std::int64_t) {
             testsupport::writeFile(l, lockContent(endedProcess(), thisMachine()));
             ASSERT_EQ(::chmod(QFile::encodeName(l).constData(), 0600), 0);
         },
         true, Failure::unreadable, true,
         " belongs to another account and cannot be read; remove it to save settings again"},
        {"root's lock of mode 600 older than any write could last, taken as another user",
         [](const QString& l, std::int64_t old) {
             testsupport::writeFile(l, lockContent(::getpid(), thisMachine()));
             ASSERT_EQ(::chmod(QFile::encodeName(l).constData(), 0600), 0);
             testsupport::setTimes(l, old);
         },
         true, Failure::none, false, nullptr},
        {"a link left two hours ago, a pipe in its guard's place",
         [](const QString& l, std::int64_t old) {
             testsupport::makeSymlink(l + QStringLiteral(".target"), l);
             testsupport::setTimes(l, old);
             ASSERT_EQ(::mkfifo(QFile::encodeName(l + QStringLiteral(".guard")).constData(), 0644), 0);
         },
         false, Failure::guardRefused, true, ".guard of its lock file is not a regular file"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(::chmod(shared.constData(), 0755), 0);
        QFile::remove(lock + QStringLiteral(".guard"));
        QFile::remove(lock + QStringLiteral(".pipe"));
        QFile::remove(target);
        QFile::remove(lock);
        QDir(lock).removeRecursively();
        c.make(lock, twoHoursAgo);
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(lock).constData(), &before), 0) << c.what;
        struct stat targetBefore {};
        const bool hasTarget = ::stat(QFile::encodeName(target).constData(), &targetBefore) == 0;
        // The holder's own lock on the file, as QLockFile keeps it.
        int holder = -1;
        if (c.failure == Failure::busy) {
            holder = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0) << c.what;
        }
        int told[2];
        ASSERT_EQ(::pipe(told), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(told[0]);
            if (c.asNobody && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
            QByteArray result;
            {
                SettingsLock taken(folder + QStringLiteral("/Velmoret.json"));
                const bool had = taken.take(300);
                result = QByteArray::number(static_cast<int>(taken.failure())) + ' ' + (had ? "1 " : "0 ") +
                         taken.failureText().toUtf8();
            }
            const bool sent = platform::writeAll(told[1], result);
            ::_exit(sent ? 0 : 101);
        }
        ::close(told[1]);
        QByteArray result;
        char buffer[512];
        for (ssize_t got; (got = ::read(told[0], buffer, sizeof buffer)) > 0;) result.append(buffer, got);
        ::close(told[0]);
        int status = 0;
        rusage usage {};
        ASSERT_EQ(::wait4(child, &status, 0, &usage), child);
        if (holder >= 0) ::close(holder);
        ASSERT_TRUE(WIFEXITED(status)) << c.what;
        ASSERT_EQ(WEXITSTATUS(status), 0) << c.what;
        const QList<QByteArray> fields = result.split(' ');
        ASSERT_GE(fields.size(), 2) << c.what;
        const auto failure = static_cast<Failure>(fields[0].toInt());
        const QString text = QString::fromUtf8(result.mid(fields[0].size() + fields[1].size() + 2));
        EXPECT_EQ(failure, c.failure) << c.what << ": " << text.toStdString();
        EXPECT_EQ(fields[1] == "1", c.failure == Failure::none) << c.what;
        if (c.says) {
            EXPECT_TRUE(text.contains(lock + QString::fromUtf8(c.says)) || text.startsWith(QString::fromUtf8(c.says) + lock))
                << c.what << ": " << text.toStdString();
        }
        // Never read whole: the child's peak stays near what it had at the fork.
        rusage own {};
        ASSERT_EQ(::getrusage(RUSAGE_SELF, &own), 0);
        EXPECT_LT(usage.ru_maxrss, own.ru_maxrss + 256 * 1024) << c.what;
        struct stat after {};
        const bool stays = ::lstat(QFile::encodeName(lock).constData(), &after) == 0 &&
                           after.st_ino == before.st_ino && after.st_mode == before.st_mode;
        EXPECT_EQ(stays, c.lockStays) << c.what;
        if (hasTarget) {
            struct stat targetAfter {};
            ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &targetAfter), 0) << c.what;
            EXPECT_EQ(platform::fileStampOf(targetAfter), platform::fileStampOf(targetBefore)) << c.what;
        }
    }
    QDir(folder).removeRecursively();
}

// A pipe as the lock: a change neither waits nor opens it, and says why:
// entries added are kept and told once, a value is undone and told each
// time.
TEST_F(UserDefaultsTest, AChangeUnderALockThatIsNoFileIsKeptAndToldOnce) {
    Workspace& ws = restartedWorkspace();
    UserDefaults& defaults = UserDefaults::standard();
    const QString lock = settingsFile() + QStringLiteral(".lock");
    ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0644), 0);
    QSignalSpy notices(&defaults, &UserDefaults::noticed);
    ws.addExclusion(QStringLiteral("/here"));
    ws.addExclusion(QStringLiteral("/there"));
    EXPECT_FALSE(defaults.setValue(QStringLiteral("cleanRemoval"), QStringLiteral("trash")));
    EXPECT_FALSE(defaults.setValue(QStringLiteral("cleanRemoval"), QStringLiteral("trash")));
    QCoreApplication::processEvents();
    ASSERT_EQ(notices.size(), 3);
    EXPECT_EQ(notices[0][0].toString(),
              QStringLiteral("The settings file ") + settingsFile() + QStringLiteral(" could not be written: its lock file ") +
                  lock +
                  QStringLiteral(" is not a regular file. The entry added to \u201cNever clean\u201d could not be "
                                 "saved yet; Velmoret applies it in this window and saves it with the next change."));
    const QString notChanged = QStringLiteral("\u201cWhen cleaning\u201d was not changed: the settings file ") +
                               settingsFile() + QStringLiteral(" could not be written (its lock file ") + lock +
                               QStringLiteral(" is not a regular file). Try again.");
    EXPECT_EQ(notices[1][0].toString(), notChanged);
    EXPECT_EQ(notices[2][0].toString(), notChanged);
    EXPECT_EQ(ws.exclusions(), (QSet<QString>{QStringLiteral("/here"), QStringLiteral("/there")}));
    EXPECT_FALSE(defaults.contains(QStringLiteral("cleanRemoval")));
    EXPECT_FALSE(QFile::exists(settingsFile()));

    QFile::remove(lock);
    defaults.setValue(QStringLiteral("showAIEntry"), false);
    EXPECT_EQ(readJson(settingsFile()), (QJsonObject{{QStringLiteral("excludedPaths"), R"(["/here","/there"])"},
                                                     {QStringLiteral("showAIEntry"), false}}));
}

// A settings file kept in a folder of dotfiles through a link, reached by
// some windows through the link and by others (told that folder is their
// settings folder) by its own name: all of them take the one lock beside
// the file itself. Where no lock can be made there (the link leads into a
// folder that is gone), the change fails at once, says why, and no folder
// is made for it.
TEST_F(UserDefaultsTest, AFileReachedThroughALinkIsLockedBesideTheFileItself) {
    const QString dotfiles = home.root() + QStringLiteral("/dotfiles");
    const QString kept = dotfiles + QStringLiteral("/Velmoret.json");
    testsupport::writeFile(kept, "{}");
    testsupport::makeSymlink(kept, settingsFile());
    UserDefaults& defaults = restart(configFolder());
    UserDefaultsTesting::setLockWait(200);
    QSignalSpy notices(&defaults, &UserDefaults::noticed);
    {
        HeldLock held(kept + QStringLiteral(".lock"));
        EXPECT_FALSE(defaults.setValue(QStringLiteral("appearance"), QStringLiteral("Dark")));
        EXPECT_EQ(readBytes(kept), QByteArray("{}"));
        EXPECT_FALSE(testsupport::exists(settingsFile() + QStringLiteral(".lock")));
    }
    EXPECT_TRUE(defaults.setValue(QStringLiteral("showAIEntry"), false));
    EXPECT_TRUE(QFileInfo(settingsFile()).isSymLink());
    EXPECT_EQ(readJson(kept), (QJsonObject{{QStringLiteral("showAIEntry"), false}}));

    ASSERT_TRUE(QDir(dotfiles).removeRecursively());
    EXPECT_FALSE(defaults.setValue(QStringLiteral("appearance"), QStringLiteral("Light")));
    EXPECT_FALSE(testsupport::exists(dotfiles));
    QCoreApplication::processEvents();
    ASSERT_FALSE(notices.isEmpty());
    const QString told = notices.last()[0].toString();
    EXPECT_TRUE(told.contains(QStringLiteral("could not be written (its lock file ")) &&
                told.contains(
                    QStringLiteral("dotfiles/Velmoret.json.lock could not be made: no such file or directory)")))
        << told.toStdString();
}

// A sync of the folder after the rename that says the new file may not
// last (an I/O error, a full disk) comes once the new file stands at the
// name: every reader sees the change, so it is saved (a removal is not
// undone, a value not undone), and the user is told it may not survive a
// power cut.
TEST_F(UserDefaultsTest, AWriteWhoseFolderCouldNotBeSyncedIsSavedAndToldItMayNotLast) {
    Workspace& ws = restartedWorkspace();
    ASSERT_TRUE(ws.setExclusions({QStringLiteral("/keep"), QStringLiteral("/other")}));
    QSignalSpy notices(&UserDefaults::standard(), &UserDefaults::noticed);
    platform::FileStoreTesting::setFolderSyncError(EIO);
    const bool removed = ws.removeExclusion(QStringLiteral("/keep"));
    ws.appearance.set(Appearance::dark);
    platform::FileStoreTesting::setFolderSyncError(0);
    EXPECT_TRUE(removed);
    EXPECT_EQ(ws.exclusions(), QSet<QString>{QStringLiteral("/other")});
    EXPECT_EQ(ws.appearance(), Appearance::dark);
    EXPECT_TRUE(UserDefaults::standard().saves());
    EXPECT_EQ(readJson(settingsFile()), (QJsonObject{{QStringLiteral("excludedPaths"), R"(["/other"])"},
                                                     {QStringLiteral("appearance"), QStringLiteral("Dark")}}));
    QCoreApplication::processEvents();
    ASSERT_EQ(notices.size(), 2);
    for (const QList<QVariant>& notice : notices)
        EXPECT_EQ(notice[0].toString(),
                  QStringLiteral("The settings were saved in ") + settingsFile() +
                      QStringLiteral(", but the disk reported an error (input/output error): the change may not "
                                     "survive a power cut."));
}

// A writer killed mid-write leaves its new file beside the settings file
// (beside the file a link leads to); the next change removes it, and
// nothing of the user's that only looks alike.
TEST_F(UserDefaultsTest, ANewFileLeftByAKilledWriterIsRemovedAtTheNextChange) {
    const QString dotfiles = home.root() + QStringLiteral("/dotfiles");
    testsupport::makeFolder(dotfiles);
    testsupport::writeFile(dotfiles + QStringLiteral("/velmoret.json"), "{}");
    testsupport::makeSymlink(dotfiles + QStringLiteral("/velmoret.json"), settingsFile());
    const QStringList leftOvers{QStringLiteral(".velmoret.json.velmoret-new-0a1b2c3d4e5f"),
                                QStringLiteral(".velmoret.json.velmoret-new-zzzzzzzzzzzz")};
    const QStringList users{QStringLiteral("velmoret.json.backup.new"), QStringLiteral("velmoret.json.x1.new"),
                            QStringLiteral(".velmoret.json.velmoret-new-short"),
                            QStringLiteral(".velmoret.json.velmoret-new-0a1b2c3d4e5fg"),
                            QStringLiteral(".other.json.velmoret-new-0a1b2c3d4e5f")};
    for (const QString& name : leftOvers + users) testsupport::writeFile(dotfiles + u'/' + name, "x");
    testsupport::writeFile(configFolder() + u'/' + QStringLiteral(".Velmoret.json.velmoret-new-0a1b2c3d4e5f"), "x");

    restart(configFolder()).setValue(QStringLiteral("appearance"), QStringLiteral("Dark"));
    QStringList stays = QDir(dotfiles).entryList(QDir::Files | QDir::Hidden);
    stays.sort();
    QStringList expected = users + QStringList{QStringLiteral("velmoret.json")};
    expected.sort();
    EXPECT_EQ(stays, expected);
    // Beside the link, where no replacement writes, nothing is taken.
    EXPECT_TRUE(QFile::exists(configFolder() + u'/' + QStringLiteral(".Velmoret.json.velmoret-new-0a1b2c3d4e5f")));
}

// A pipe (which would hold the program at its first read), a device behind
// a link (which would never end), a folder or a file past the limit in the
// settings file's place: left as it is, at start or while the window is
// open, with the values read last in memory and the reason said once, and
// read again as soon as it can be.
TEST_F(UserDefaultsTest, ASettingsFileThatCannotBeReadIsLeftAsItIsAndSaid) {
    const QString file = settingsFile();
    const struct {
        const char* what;
        void (*make)(const QString& file);
        const char* reason;
    } cases[] = {
        {"a pipe", [](const QString& f) { ASSERT_EQ(::mkfifo(QFile::encodeName(f).constData(), 0600), 0); },
         "it is not a regular file"},
        {"a link to a device", [](const QString& f) { testsupport::makeSymlink(QStringLiteral("/dev/zero"), f); },
         "it is not a regular file"},
        {"a folder", [](const QString& f) { testsupport::makeFolder(f); }, "it is not a regular file"},
        {"a file past the limit",
         [](const QString& f) { testsupport::writeSparseFile(f, SettingsFile::maxBytes + 1); },
         "it is larger than 256 MB"},
    };
    const auto place = [&file] {
        struct stat st {};
        return ::lstat(QFile::encodeName(file).constData(), &st) == 0 ? std::optional(platform::fileStampOf(st))
                                                                       : std::nullopt;
    };
    for (const auto& c : cases) {
        // At start: the defaults, kept in memory.
        QFile::remove(file);
        QDir(file).removeRecursively();
        c.make(file);
        const std::optional<platform::FileStamp> before = place();
        UserDefaults& defaults = restart(configFolder());
        ASSERT_TRUE(defaults.startTrouble()) << c.what;
        EXPECT_EQ(defaults.startTrouble()->kind, SettingsTrouble::Kind::refused) << c.what;
        const QString notice = settingsNotice(*defaults.startTrouble());
        EXPECT_TRUE(notice.contains(QStringLiteral(": ") + QLatin1String(c.reason) + u'.')) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QStringLiteral("\u201cNever clean\u201d list is not applied")))
            << notice.toStdString();
        EXPECT_FALSE(defaults.contains(QStringLiteral("excludedPaths"))) << c.what;
        EXPECT_FALSE(defaults.setValue(QStringLiteral("appearance"), QStringLiteral("Dark"))) << c.what;
        EXPECT_FALSE(defaults.contains(QStringLiteral("appearance"))) << c.what;
        EXPECT_EQ(place(), before) << c.what;

        // While the window is open: the values read last.
        QFile::remove(file);
        QDir(file).removeRecursively();
        UserDefaults& open = restart(configFolder());
        open.setValue(QStringLiteral("excludedPaths"), QStringLiteral(R"(["/srv/keep"])"));
        QFile::remove(file);
        c.make(file);
        const std::optional<platform::FileStamp> replaced = place();
        QSignalSpy notices(&open, &UserDefaults::noticed);
        EXPECT_EQ(open.value(QStringLiteral("excludedPaths")), QVariant(QStringLiteral(R"(["/srv/keep"])"))) << c.what;
        EXPECT_FALSE(open.setValue(QStringLiteral("appearance"), QStringLiteral("Dark"))) << c.what;
        EXPECT_FALSE(open.setValue(QStringLiteral("appearance"), QStringLiteral("Light"))) << c.what;
        QCoreApplication::processEvents();
        // The trouble once, then each choice undone, naming the setting.
        ASSERT_EQ(notices.size(), 3) << c.what;
        EXPECT_TRUE(notices[0][0].toString().contains(QLatin1String(c.reason))) << c.what;
        for (qsizetype n = 1; n < 3; ++n)
            EXPECT_EQ(notices[n][0].toString(),
                      QStringLiteral("\u201cAppearance\u201d was not changed: the settings file ") + file +
                          QStringLiteral(" could not be read (") + QLatin1String(c.reason) +
                          QStringLiteral("). Try again."))
                << c.what;
        EXPECT_FALSE(open.contains(QStringLiteral("appearance"))) << c.what;
        EXPECT_EQ(place(), replaced) << c.what;

        // Readable again: read at once, and what another window chose
        // meanwhile stands; nothing chosen here while the file could not be
        // read is written over it.
        QFile::remove(file);
        QDir(file).removeRecursively();
        storeAsAnotherWindow(file, QJsonObject{{QStringLiteral("cleanRemoval"), QStringLiteral("trash")},
                                               {QStringLiteral("appearance"), QStringLiteral("System")}});
        EXPECT_EQ(open.value(QStringLiteral("cleanRemoval")), QVariant(QStringLiteral("trash"))) << c.what;
        EXPECT_EQ(open.value(QStringLiteral("appearance")), QVariant(QStringLiteral("System"))) << c.what;
        EXPECT_TRUE(open.setValue(QStringLiteral("showAIEntry"), false)) << c.what;
        EXPECT_EQ(readJson(file), (QJsonObject{{QStringLiteral("cleanRemoval"), QStringLiteral("trash")},
                                               {QStringLiteral("appearance"), QStringLiteral("System")},
                                               {QStringLiteral("showAIEntry"), false}}))
            << c.what;
    }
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
