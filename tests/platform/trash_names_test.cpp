#include "platform/file_name.h"
#include "platform/trash.h"

#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using testsupport::TempHome;

bool present(const QString& path) {
    struct stat st {};
    return ::lstat(platform::fileNameBytes(path).constData(), &st) == 0;
}

void writeRaw(const QString& path, const QByteArray& contents) {
    testsupport::requireInsideTemp(path);
    const int fd = ::open(platform::fileNameBytes(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << qPrintable(path);
    ASSERT_EQ(::write(fd, contents.constData(), static_cast<std::size_t>(contents.size())), contents.size());
    ::close(fd);
}

QByteArray readRaw(const QString& path) {
    QByteArray bytes;
    const int fd = ::open(platform::fileNameBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

// The names in a folder, read as bytes: QDir loses those that are not UTF-8.
QStringList infoNames(const QString& infoFolder) {
    QStringList names;
    DIR* dir = ::opendir(platform::fileNameBytes(infoFolder).constData());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.') names.append(platform::fileNameText(QByteArray(entry->d_name)));
    }
    ::closedir(dir);
    return names;
}

// Names that Qt's own move could not take: too long for NAME_MAX together
// with ".trashinfo", a "%" and a line feed, bytes that are not UTF-8, and
// 82 CJK characters (246 bytes).
QStringList hardNames() {
    return {QString(250, u'n'), QStringLiteral("50% off\nsale.txt"),
            platform::fileNameText(QByteArrayLiteral("r\xE9sum\xE9.pdf")), QString(82, QChar(0x6587))};
}

class TrashNamesTest : public ::testing::Test {
protected:
    TempHome home;
    testsupport::ScopedEnvironment environment{"XDG_DATA_HOME"};
    QString trash() const { return home.file(QStringLiteral(".local/share/Trash")); }
    void SetUp() override { environment.unset("XDG_DATA_HOME"); }
};

TEST_F(TrashNamesTest, HardNamesMoveWithInformationThatNamesThemExactly) {
    testsupport::makeFolder(home.file(QStringLiteral("Downloads")));
    for (const QString& name : hardNames()) {
        const QString item = home.file(QStringLiteral("Downloads/") + name);
        writeRaw(item, "data");
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

        const platform::TrashMove move = platform::moveToTrash(item);

        ASSERT_TRUE(move.moved) << qPrintable(move.error);
        EXPECT_FALSE(present(item));
        ASSERT_TRUE(present(move.location)) << qPrintable(move.location);
        const QByteArray trashed = platform::fileNameBytes(QFileInfo(move.location).fileName());
        EXPECT_LE(trashed.size() + 10, 255);
        const QString info = trash() + QStringLiteral("/info/") + platform::fileNameText(trashed) +
                             QStringLiteral(".trashinfo");
        const QByteArray text = readRaw(info);
        ASSERT_FALSE(text.isEmpty()) << qPrintable(info);
        EXPECT_TRUE(text.startsWith("[Trash Info]\nPath=/")) << text.constData();
        // One line per key: no name can break the file.
        EXPECT_EQ(text.count('\n'), 3) << text.constData();
        EXPECT_EQ(platform::trashInfoOriginalPath(text), item);
        const QRegularExpressionMatch date =
            QRegularExpression(QStringLiteral("\nDeletionDate=(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)\n"))
                .match(QString::fromLatin1(text));
        ASSERT_TRUE(date.hasMatch()) << text.constData();
        const QDateTime deleted = QDateTime::fromString(date.captured(1), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
        EXPECT_GE(deleted, before);
        EXPECT_LE(deleted, QDateTime::currentDateTime());
    }
}

TEST_F(TrashNamesTest, APathLineIsEncodedAsTheDesktopsOwnTrashWritesIt) {
    if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
        GTEST_SKIP() << "gio (libglib2.0-bin, installed by scripts/setup) is missing";
    testsupport::makeFolder(home.file(QStringLiteral("a")));
    testsupport::makeFolder(home.file(QStringLiteral("b")));
    // gio itself gives up on the two long names ("File name too long").
    for (const QString& name : hardNames().mid(1, 2)) {
        const QString ours = home.file(QStringLiteral("a/") + name);
        writeRaw(ours, "x");
        writeRaw(home.file(QStringLiteral("b/") + name), "x");
        ASSERT_TRUE(platform::moveToTrash(ours).moved);
    }
    // Through the shell's glob: QProcess cannot pass bytes that are not UTF-8.
    QProcess gio;
    gio.setWorkingDirectory(home.file(QStringLiteral("b")));
    gio.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("gio trash -- *")});
    ASSERT_TRUE(gio.waitForFinished(30000));
    ASSERT_EQ(gio.exitCode(), 0) << gio.readAllStandardError().constData();
    const qsizetype prefix = 5 + platform::fileNameBytes(home.path()).size() + 3;  // "Path=" HOME "/a/"
    QList<QByteArray> oursLines, theirsLines;
    for (const QString& info : infoNames(trash() + QStringLiteral("/info"))) {
        const QByteArray text = readRaw(trash() + QStringLiteral("/info/") + info);
        const QByteArray path = text.split('\n').value(1);
        if (path.startsWith("Path=" + platform::fileNameBytes(home.file(QStringLiteral("a/")))))
            oursLines.append(path.mid(prefix));
        else
            theirsLines.append(path.mid(prefix));
    }
    std::sort(oursLines.begin(), oursLines.end());
    std::sort(theirsLines.begin(), theirsLines.end());
    EXPECT_EQ(oursLines.size(), 2);
    EXPECT_EQ(oursLines, theirsLines);
}

// Runs `gio trash ARGS` on a session bus of its own: gio reaches the
// trash:// location only through the gvfs daemon, which the bus starts.
void runGioTrash(QProcess& gio, const QStringList& arguments) {
    gio.start(QStringLiteral("dbus-run-session"),
              QStringList{QStringLiteral("--"), QStringLiteral("gio"), QStringLiteral("trash")} + arguments);
}

// What `gio trash --restore` makes of the trashed item `trashedName`: its
// exit status and the names then in `folder`, as bytes.
struct Restored {
    int status = -1;
    QList<QByteArray> names;
    bool operator==(const Restored&) const = default;
};

// QDir cannot remove names that are not UTF-8.
void removeAll(const QString& path) {
    testsupport::requireInsideTemp(path);
    ASSERT_EQ(QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), QStringLiteral("--"), path}), 0);
}

Restored restoreWithGio(const QString& trashedName, const QString& folder) {
    QProcess restore;
    runGioTrash(restore, {QStringLiteral("--restore"),
                          QStringLiteral("trash:///") +
                              QString::fromLatin1(platform::fileNameBytes(trashedName).toPercentEncoding())});
    Restored restored;
    if (!restore.waitForFinished(30000)) return restored;
    restored.status = restore.exitCode();
    for (const QString& name : infoNames(folder)) restored.names.append(platform::fileNameBytes(name));
    std::sort(restored.names.begin(), restored.names.end());
    return restored;
}

TEST_F(TrashNamesTest, GioRestoresOurItemsExactlyAsItRestoresItsOwn) {
    QProcess list;
    runGioTrash(list, {QStringLiteral("--list")});
    if (!list.waitForFinished(30000) || list.exitStatus() != QProcess::NormalExit || list.exitCode() != 0)
        GTEST_SKIP() << "gio cannot list the trash here: its trash:// location needs the gvfs trash backend and a "
                        "session bus (gvfs and dbus-daemon, installed by scripts/setup)";
    const QString downloads = home.file(QStringLiteral("Downloads"));
    QStringList names = hardNames();
    names.append(QStringLiteral("50% off sale.txt"));
    int compared = 0;
    for (const QString& name : names) {
        const QString item = downloads + u'/' + name;
        testsupport::makeFolder(downloads);
        writeRaw(item, name.toUtf8());
        const platform::TrashMove move = platform::moveToTrash(item);
        ASSERT_TRUE(move.moved) << qPrintable(move.error);
        const Restored ours = restoreWithGio(QFileInfo(move.location).fileName(), downloads);
        removeAll(downloads);
        removeAll(trash());

        // The same name trashed by gio itself, through the shell's glob:
        // QProcess cannot pass bytes that are not UTF-8.
        testsupport::makeFolder(downloads);
        writeRaw(item, name.toUtf8());
        QProcess gio;
        gio.setWorkingDirectory(downloads);
        gio.start(QStringLiteral("dbus-run-session"),
                  {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("gio trash -- *")});
        ASSERT_TRUE(gio.waitForFinished(30000));
        // gio gives up on the longest names ("File name too long"), which
        // leaves nothing to compare; ours still went to the Trash above.
        if (gio.exitCode() == 0) {
            const QStringList trashed = infoNames(trash() + QStringLiteral("/files"));
            ASSERT_EQ(trashed.size(), 1);
            const Restored theirs = restoreWithGio(trashed.first(), downloads);
            EXPECT_EQ(ours, theirs) << qPrintable(name);
            ++compared;
            // Where gio brings its own item back under its name, ours comes
            // back under that name and with its contents.
            if (theirs.names == QList<QByteArray>{platform::fileNameBytes(name)}) {
                EXPECT_EQ(readRaw(item), name.toUtf8()) << qPrintable(name);
            }
        }
        removeAll(downloads);
        removeAll(trash());
    }
    // The "%" names and the Latin-1 one at least.
    EXPECT_GE(compared, 3);
}

TEST_F(TrashNamesTest, AFailedRenameLeavesTheItemAndNoInformationFile) {
    // The trash inside the item itself: the rename can never succeed.
    const QString item = home.file(QStringLiteral("Projects/old"));
    environment.set("XDG_DATA_HOME", platform::fileNameBytes(item + QStringLiteral("/data")));
    testsupport::writeFile(item + QStringLiteral("/notes.txt"), "keep");

    const platform::TrashMove move = platform::moveToTrash(item);

    EXPECT_FALSE(move.moved);
    EXPECT_EQ(move.refusal, platform::ItemRefusal::none);
    EXPECT_FALSE(move.error.isEmpty());
    EXPECT_TRUE(present(item + QStringLiteral("/notes.txt")));
    EXPECT_EQ(infoNames(item + QStringLiteral("/data/Trash/info")), QStringList());
}

TEST_F(TrashNamesTest, TakenNamesAreTriedABoundedNumberOfTimes) {
    const QString item = home.file(QStringLiteral("Downloads/a.zip"));
    testsupport::writeFile(item, "zip");
    testsupport::writeFile(trash() + QStringLiteral("/info/a.zip.trashinfo"), "[Trash Info]\n");
    testsupport::writeFile(trash() + QStringLiteral("/files/a.zip.2"), "older");

    // The first free name is used, and the one whose item exists is left.
    const platform::TrashMove move = platform::moveToTrash(item);
    ASSERT_TRUE(move.moved) << qPrintable(move.error);
    EXPECT_EQ(move.location, trash() + QStringLiteral("/files/a.zip.3"));
    EXPECT_FALSE(present(trash() + QStringLiteral("/info/a.zip.2.trashinfo")));
    EXPECT_TRUE(present(trash() + QStringLiteral("/info/a.zip.3.trashinfo")));

    const QString next = home.file(QStringLiteral("Downloads/b.zip"));
    testsupport::writeFile(next, "zip");
    testsupport::writeFile(trash() + QStringLiteral("/info/b.zip.trashinfo"));
    for (int n = 2; n <= 1000; ++n)
        testsupport::writeFile(trash() + QStringLiteral("/info/b.zip.%1.trashinfo").arg(n));
    const platform::TrashMove refused = platform::moveToTrash(next);
    EXPECT_FALSE(refused.moved);
    EXPECT_EQ(refused.error, QStringLiteral("File exists"));
    EXPECT_TRUE(present(next));
}

TEST(TrashInfoText, DecodesWhatItEncodesAndRelativePathsAgainstTheirVolume) {
    const QString latin = platform::fileNameText(QByteArrayLiteral("/home/u/caf\xE9 #1?.dmg"));
    const QByteArray text = platform::trashInfoText(latin, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(text, QByteArrayLiteral("[Trash Info]\nPath=/home/u/caf%E9%20%231%3F.dmg\nDeletionDate=2026-01-02T03:04:05\n"));
    EXPECT_EQ(platform::trashInfoOriginalPath(text), latin);
    EXPECT_EQ(platform::trashInfoOriginalPath("[Trash Info]\r\nPath=photos/a%20b.jpg\r\n", QStringLiteral("/media/usb")),
              QStringLiteral("/media/usb/photos/a b.jpg"));
    EXPECT_EQ(platform::trashInfoOriginalPath("[Other]\nPath=/x\n"), std::nullopt);
    EXPECT_EQ(platform::trashInfoOriginalPath("[Trash Info]\nPath=relative\n"), std::nullopt);
}

}  // namespace
