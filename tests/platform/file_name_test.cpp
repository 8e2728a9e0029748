/*
 * Checks three ways of handling file names that may not be valid UTF-8: as file URIs, as text to
 * show, and as paths that Qt can open. fileNameText turns raw bytes into the text form that the
 * other functions take, and the odd byte FF has to survive that step. The last test works on a
 * real folder and looks at the result through plain system calls.
 */
#include "platform/file_name.h"

#include "platform/folder_listing.h"

#include "tests/support/fixture_tree.h"
#include "tests/support/temp_home.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

TEST(FileUri, IsMadeFromThePathsBytes) {
    struct Case {
        QByteArray path;
        const char* uri;
    };
    // Escapes are made byte by byte: the two bytes of é become %C3%A9, a lone FF becomes %FF, and
    // the percent sign itself becomes %25 so that it cannot be taken for an escape. Slashes and
    // -._~ stay.
    const Case cases[] = {
        {"/home/ann/notes.txt", "file:///home/ann/notes.txt"},
        {"/home/ann/a b%c.txt", "file:///home/ann/a%20b%25c.txt"},
        {"/home/ann/bad\xFF.txt", "file:///home/ann/bad%FF.txt"},
        {"/home/caf\xC3\xA9/x", "file:///home/caf%C3%A9/x"},
        {"/tmp/#1?;=&+", "file:///tmp/%231%3F%3B%3D%26%2B"},
        {"/tmp/-._~", "file:///tmp/-._~"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::fileUri(platform::fileNameText(c.path)), QLatin1String(c.uri)) << c.uri;
}

TEST(VisibleFileName, WritesOutEveryReorderingCharacterAndNothingElse) {
    const char16_t reordering[] = {0x061C, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C,
                                   0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069};
    for (const char16_t code : reordering) {
        const QString name = QStringLiteral("a") + QChar(code) + QStringLiteral("b");
        const QString expected = QStringLiteral("a\\u%1b").arg(static_cast<int>(code), 4, 16, QLatin1Char('0'));
        EXPECT_EQ(platform::visibleFileName(name), expected) << int(code);
    }
    // Their neighbours in the tables, joiners and separators stay as they are.
    const char16_t kept[] = {0x061B, 0x200D, 0x2029, 0x202F, 0x2065, 0x206A};
    for (const char16_t code : kept) {
        const QString name = QStringLiteral("a") + QChar(code) + QStringLiteral("b");
        EXPECT_EQ(platform::visibleFileName(name), name) << int(code);
    }
    EXPECT_EQ(platform::visibleFileName(QStringLiteral("rtl\u202Egpj.deb")), QStringLiteral("rtl\\u202egpj.deb"));
    // A byte that was not UTF-8 shows as the replacement character.
    EXPECT_EQ(platform::visibleFileName(platform::fileNameText("bad\xFF\xE2\x80\xAE.txt")),
              QStringLiteral("bad\uFFFD\\u202e.txt"));
    // This character takes two UTF-16 units, and neither may be written out as an escape.
    EXPECT_EQ(platform::visibleFileName(QStringLiteral("\U0001F600 plain.txt")), QStringLiteral("\U0001F600 plain.txt"));
}

TEST(QtFilePath, ReachesAFolderWhoseNameIsNotUtf8AndNothingElse) {
    testsupport::TempHome fixture;
    const QString plain = fixture.root() + QStringLiteral("/plain/file");
    // A path without odd bytes comes back unchanged.
    EXPECT_EQ(platform::qtFilePath(plain), plain);

    // The byte is added after encoding, since a lone FF is not valid UTF-8 and encoding ordinary
    // text would not produce it.
    const QByteArray folder = QFile::encodeName(fixture.root()) + "/odd\xFF";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QString inside = platform::fileNameText(folder) + QStringLiteral("/sub/file.json");
    ASSERT_TRUE(QDir().mkpath(platform::qtFilePath(platform::fileNameText(folder) + QStringLiteral("/sub"))));
    QFile written(platform::qtFilePath(inside));
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("{}");
    written.close();
    struct stat st {};
    // Looks the file up by its raw bytes, which proves that it lies in the odd folder itself and
    // not in one with a similar spelling.
    EXPECT_EQ(::stat((folder + "/sub/file.json").constData(), &st), 0);
    EXPECT_EQ(st.st_size, 2);

    // A folder that is not there, or a name that holds the byte itself: the
    // path reaches nothing, and no lossy spelling is made beside.
    for (const QByteArray& missing : {QFile::encodeName(fixture.root()) + "/gone\xFF/file",
                                      QFile::encodeName(fixture.root()) + "/file\xFF"}) {
        // Opening for writing would create the file if the path reached an existing folder, so a
        // failure here shows that it reached none.
        QFile file(platform::qtFilePath(platform::fileNameText(missing)));
        EXPECT_FALSE(file.open(QIODevice::WriteOnly)) << file.fileName().toStdString();
    }
    QStringList beside;
    for (const platform::FolderChild& child : platform::listFolder(fixture.root())) beside.append(child.name);
    beside.sort();
    // The folder home comes with the fixture and the odd one was made above. Anything more would
    // have been left by the two failed openings.
    EXPECT_EQ(beside, (QStringList{QStringLiteral("home"), platform::fileNameText("odd\xFF")}));
}

}  // namespace
