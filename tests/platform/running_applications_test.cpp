#include "platform/running_applications.h"

#include "platform/linux/running_application_text.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/temp_home.h"

#include <QFile>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

TEST(RunningApplicationText, ParentIdIsCountedAfterTheLastParenthesis) {
    struct Case {
        QByteArray stat;
        std::optional<int> parent;
    };
    const Case cases[] = {
        {"42 (sleep) S 7 42 42 0 -1", 7}, {"42 (a) b) (c) R 1234 42 42", 1234}, {"42 (name with spaces) S  99 1", 99},
        {"42 (cut", std::nullopt},        {"42 (x) S", std::nullopt},           {"42 (x) S -3 1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::proc::parentProcessId(c.stat), c.parent) << c.stat.constData();
}

TEST(RunningApplicationText, DesktopIdComesFromFlatpakOrFromGioForThisVeryProcess) {
    struct Case {
        QByteArray environ;
        int pid;
        std::optional<QString> id;
    };
    const Case cases[] = {
        {QByteArrayLiteral("A=1\0FLATPAK_ID=org.gnome.Maps\0"), 5, QStringLiteral("org.gnome.Maps")},
        {QByteArrayLiteral("GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/org.gnome.TextEditor.desktop\0"
                           "GIO_LAUNCHED_DESKTOP_FILE_PID=5\0"),
         5, QStringLiteral("org.gnome.TextEditor")},
        // Inherited from the program GIO launched: a child, not a launch.
        {QByteArrayLiteral("GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/org.gnome.Terminal.desktop\0"
                           "GIO_LAUNCHED_DESKTOP_FILE_PID=4\0"),
         5, std::nullopt},
        {QByteArrayLiteral("GIO_LAUNCHED_DESKTOP_FILE=/x/y.desktop\0"), 5, std::nullopt},
        {QByteArrayLiteral("XFLATPAK_ID=org.fake\0FLATPAK_ID=\0"), 5, std::nullopt},
        {QByteArray(), 5, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::proc::desktopIdFromEnvironment(c.environ, c.pid), c.id);
}

TEST(RunningApplicationText, DesktopNameIsTheEntrysOwnUntranslatedName) {
    const QByteArray file =
        "[Desktop Action new]\nName=New Window\n\n[Desktop Entry]\nType=Application\n"
        "Name[de]=Texteditor\nName = Text Editor \nExec=gnome-text-editor\n";
    EXPECT_EQ(platform::proc::desktopEntryName(file), QStringLiteral("Text Editor"));
    EXPECT_EQ(platform::proc::desktopEntryName("[Desktop Action x]\nName=Other\n"), std::nullopt);
}

TEST(RunningApplications, GioLaunchNamesTheApplicationAndOtherUsersAreLeftOut) {
    testsupport::TempHome fixture;
    const QString proc = fixture.root() + QStringLiteral("/proc");
    const QString desktop = fixture.root() + QStringLiteral("/share/applications/org.example.Editor.desktop");
    testsupport::writeFile(desktop, "[Desktop Entry]\nName=Example Editor\n");
    auto writeProcess = [&](int pid, int parent, const QByteArray& environ) {
        const QString folder = proc + u'/' + QString::number(pid);
        testsupport::makeSymlink(QStringLiteral("/usr/bin/editor"), folder + QStringLiteral("/exe"));
        testsupport::writeFile(folder + QStringLiteral("/environ"), environ);
        testsupport::writeFile(folder + QStringLiteral("/stat"),
                               QByteArray::number(pid) + " (editor) S " + QByteArray::number(parent) + " 0\n");
    };
    const QByteArray launched = "GIO_LAUNCHED_DESKTOP_FILE=" + QFile::encodeName(desktop) + '\0';
    writeProcess(10, 1, launched + "GIO_LAUNCHED_DESKTOP_FILE_PID=10" + '\0');
    writeProcess(11, 10, launched + "GIO_LAUNCHED_DESKTOP_FILE_PID=10" + '\0');
    if (::getuid() == 0) {
        writeProcess(12, 1, launched + "GIO_LAUNCHED_DESKTOP_FILE_PID=12" + '\0');
        ASSERT_EQ(::chown(QFile::encodeName(proc + QStringLiteral("/12")).constData(), 65534, 65534), 0);
    }

    const auto applications = platform::runningApplications(proc);
    ASSERT_EQ(applications.size(), 1u);
    EXPECT_EQ(applications[0].pid, 10);
    EXPECT_EQ(applications[0].bundleIdentifier, QStringLiteral("org.example.Editor"));
    EXPECT_EQ(applications[0].localizedName, QStringLiteral("Example Editor"));
    EXPECT_TRUE(platform::runningApplications(fixture.root() + QStringLiteral("/missing")).empty());
}

}  // namespace
