/*
 * Drives the settings page with simulated keys and clicks and compares what the controls show with
 * what the workspace reports and what the settings file holds. A test stores any starting values,
 * opens the page through page(), changes a control or a stored value, and reads the file back with
 * stored(). The menu bar switch is the exception: it works on the fixture's menuBar flag through a
 * binding. Most checks follow the input directly, because controls and file must agree without a
 * pass of the event loop.
 */
#include "workspace/settings_page.h"
#include "design/window_scheme.h"
#include "tests/workspace/shell_test_support.h"
#include "workspace/page_area.h"
#include "workspace/setting_switch.h"
#include "workspace/user_defaults.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

namespace {

using shelltest::ShellTest;

// Stands in for the desktop's handler of a URL scheme.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // QDesktopServices finds this slot by the name given as text to setUrlHandler, so a rename
    // would break the call at run time, not at compile time.
    void open(const QUrl& url) { opened.append(url); }
};

class SettingsPageTest : public ShellTest {
protected:
    // Navigates first, so that a window made by this first call to window() already starts on the
    // settings page. The cast result is used directly, so the current area must hold a
    // SettingsPage by then.
    SettingsPage& page() {
        workspace().navigate(Page::settings);
        return *qobject_cast<SettingsPage*>(window().currentArea()->content());
    }

    // Reads the file anew on each call, past any values UserDefaults has in memory. A missing file
    // or one that is no JSON object gives an empty object, in which each key is undefined.
    QJsonObject stored() const {
        QFile file(settingsFile());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    static QStringList options(QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i) texts.append(box->itemText(i));
        return texts;
    }
};

TEST_F(SettingsPageTest, EveryControlShowsTheStoredValueOrTheDefault) {
    UserDefaults::standard().setValue(QStringLiteral("cleanRemoval"), QStringLiteral("trash"));
    // No entry of the picker has this name, so the page must fall back to Light.
    UserDefaults::standard().setValue(QStringLiteral("appearance"), QStringLiteral("Sepia"));
    menuBar = false;
    SettingsPage& settings = page();
    EXPECT_EQ(options(settings.appearancePicker()),
              (QStringList{QStringLiteral("Light"), QStringLiteral("Dark"), QStringLiteral("Match System")}));
    EXPECT_EQ(options(settings.removalPicker()),
              (QStringList{QStringLiteral("Delete permanently"), QStringLiteral("Move to Trash")}));
    EXPECT_EQ(options(settings.awakeModePicker()),
              (QStringList{QStringLiteral("Display"), QStringLiteral("Background tasks"),
                           QStringLiteral("Display and tasks")}));
    EXPECT_EQ(options(settings.wipeLengthPicker()),
              (QStringList{QStringLiteral("15 seconds"), QStringLiteral("30 seconds"), QStringLiteral("60 seconds"),
                           QStringLiteral("120 seconds")}));

    EXPECT_EQ(settings.appearancePicker()->currentText(), QStringLiteral("Light"));
    EXPECT_EQ(settings.removalPicker()->currentText(), QStringLiteral("Move to Trash"));
    EXPECT_EQ(settings.awakeModePicker()->currentText(), QStringLiteral("Display"));
    EXPECT_EQ(settings.wipeLengthPicker()->currentText(), QStringLiteral("30 seconds"));
    EXPECT_TRUE(settings.aiLinkSwitch()->isChecked());
    EXPECT_TRUE(settings.installersSwitch()->isChecked());
    EXPECT_FALSE(settings.menuBarSwitch()->isChecked());
    EXPECT_EQ(settings.menuBarSwitch()->accessibleName(), QStringLiteral("Show Velmoret in the menu bar"));
}

TEST_F(SettingsPageTest, AChangedControlIsStoredAtOnceWithItsType) {
    SettingsPage& settings = page();
    settings.wipeLengthPicker()->setFocus();
    // From the defaults, Down moves 30 seconds to 60 and permanent removal to the Trash, while End
    // jumps to the last entry, Display and tasks.
    QTest::keyClick(settings.wipeLengthPicker(), Qt::Key_Down);
    QTest::keyClick(settings.removalPicker(), Qt::Key_Down);
    QTest::keyClick(settings.awakeModePicker(), Qt::Key_End);
    QTest::mouseClick(settings.aiLinkSwitch(), Qt::LeftButton);
    QTest::mouseClick(settings.installersSwitch(), Qt::LeftButton);

    const QJsonObject values = stored();
    // A whole JSON number turns into a qlonglong, so this also tells the number 60 from the text
    // "60".
    EXPECT_EQ(values.value(QStringLiteral("cleanScreenSeconds")).toVariant(), QVariant(qlonglong(60)));
    EXPECT_EQ(values.value(QStringLiteral("cleanRemoval")).toString(), QStringLiteral("trash"));
    EXPECT_EQ(values.value(QStringLiteral("keepScreenOnMode")).toString(), QStringLiteral("Display and tasks"));
    // toBool() gives false for a missing key or another type too, so the type is checked before
    // the value.
    EXPECT_TRUE(values.value(QStringLiteral("showAIEntry")).isBool());
    EXPECT_FALSE(values.value(QStringLiteral("showAIEntry")).toBool());
    EXPECT_FALSE(values.value(QStringLiteral("includeInstallers")).toBool());
    EXPECT_EQ(workspace().cleanRemoval(), CleanRemoval::trash);
    EXPECT_EQ(workspace().cleanScreenSeconds(), 60);
}

TEST_F(SettingsPageTest, TheMenuBarSwitchWritesThroughItsBinding) {
    SettingsPage& settings = page();
    // The flag starts true in the fixture, so the first click turns it off and the second turns it
    // on again.
    QTest::mouseClick(settings.menuBarSwitch(), Qt::LeftButton);
    EXPECT_FALSE(menuBar);
    QTest::mouseClick(settings.menuBarSwitch(), Qt::LeftButton);
    EXPECT_TRUE(menuBar);
}

TEST_F(SettingsPageTest, ChoosingAnAppearanceRepaintsTheWindowInIt) {
    SettingsPage& settings = page();
    QTest::keyClick(settings.appearancePicker(), Qt::Key_Down);
    EXPECT_EQ(stored().value(QStringLiteral("appearance")).toString(), QStringLiteral("Dark"));
    EXPECT_EQ(Kestrin::schemeOf(&window()), Kestrin::Scheme::dark);
}

// A choice that cannot be saved (the lock is a pipe) is undone at once: the
// control and the window's look show again what the file holds, and the
// status line names the setting.
TEST_F(SettingsPageTest, AChoiceThatCannotBeSavedPutsTheControlBackAndSaysWhy) {
    ASSERT_TRUE(UserDefaults::standard().setValue(QStringLiteral("cleanRemoval"), QStringLiteral("trash")));
    SettingsPage& settings = page();
    // Made only after the Trash is stored above, since no change can be saved once the pipe stands
    // at the lock's name.
    ASSERT_EQ(::mkfifo(QFile::encodeName(settingsFile() + QStringLiteral(".lock")).constData(), 0644), 0);
    const QJsonObject before = stored();

    // Up would go from the Trash to permanent removal; the failed save must bring the picker back
    // before keyClick returns.
    QTest::keyClick(settings.removalPicker(), Qt::Key_Up);
    EXPECT_EQ(settings.removalPicker()->currentText(), QStringLiteral("Move to Trash"));
    EXPECT_EQ(workspace().cleanRemoval(), CleanRemoval::trash);
    QTest::keyClick(settings.appearancePicker(), Qt::Key_Down);
    EXPECT_EQ(settings.appearancePicker()->currentText(), QStringLiteral("Light"));
    EXPECT_EQ(Kestrin::schemeOf(&window()), Kestrin::Scheme::light);
    QTest::mouseClick(settings.installersSwitch(), Qt::LeftButton);
    EXPECT_TRUE(settings.installersSwitch()->isChecked());
    EXPECT_EQ(stored(), before);
    // The notice reaches the status line through the event loop. Three choices have failed by now,
    // and the line names the last of them, the installers switch.
    QCoreApplication::processEvents();
    ASSERT_TRUE(workspace().statusLine().has_value());
    EXPECT_TRUE(workspace().statusLine()->startsWith(
        QStringLiteral("\u201cInstaller files\u201d was not changed: the settings file ")))
        << workspace().statusLine()->toStdString();
}

TEST_F(SettingsPageTest, AnUnlistedWipeLengthLeavesThePickerEmptyButStaysStored) {
    UserDefaults::standard().setValue(QStringLiteral("cleanScreenSeconds"), 45);
    SettingsPage& settings = page();
    // 45 is not among 15, 30, 60 and 120, so no entry is selected. Opening the page must not store
    // a listed length in its place.
    EXPECT_EQ(settings.wipeLengthPicker()->currentIndex(), -1);
    EXPECT_EQ(workspace().cleanScreenSeconds(), 45);
    EXPECT_EQ(stored().value(QStringLiteral("cleanScreenSeconds")).toInt(), 45);
}

TEST_F(SettingsPageTest, ASettingChangedElsewhereIsShownAtOnce) {
    SettingsPage& settings = page();
    // The page is already open here, so the picker has to follow the change itself rather than
    // read it while being built.
    UserDefaults::standard().setValue(QStringLiteral("keepScreenOnMode"), QStringLiteral("Background tasks"));
    EXPECT_EQ(settings.awakeModePicker()->currentText(), QStringLiteral("Background tasks"));
}

TEST_F(SettingsPageTest, FullDiskAccessAsksForTheSystemSettingsPaneOnlyOnMacOs) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("x-apple.systempreferences"), &catcher, "open");
    SettingsPage& settings = page();
    // Looked up by object name, which is separate from the label; the label is checked on its own
    // below.
    auto* button = settings.findChild<QPushButton*>(QStringLiteral("Open System Settings"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    // Taken out before the checks on the caught URLs, because a failed ASSERT leaves the test at
    // once and would skip it.
    QDesktopServices::unsetUrlHandler(QStringLiteral("x-apple.systempreferences"));
    EXPECT_EQ(button->text(), QStringLiteral("Open System Settings"));
#ifdef Q_OS_MACOS
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(
        catcher.opened.first().toString(),
        QStringLiteral("x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_AllFiles"));
#else
    // Linux has no such pane: nothing is handed to the desktop.
    EXPECT_TRUE(catcher.opened.isEmpty());
#endif
}

}  // namespace

#include "settings_page_test.moc"
