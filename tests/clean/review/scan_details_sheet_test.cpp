/*
 * Drives the details sheet with clicks and key presses and checks what it shows, copies and opens.
 * Each test fills the report's issues, calls sync, and only then opens the sheet through the
 * sidebar's button. The issues decide what Return does: with a blocked location it opens the
 * system's access settings and leaves the sheet up, otherwise it closes the sheet.
 */
#include "clean/review/review_sidebar.h"
#include "clean/review/review_buttons.h"
#include "clean/review/scan_details_sheet.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"
#include "tests/design/design_test_support.h"
#include "tests/clean/review/review_screen.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using namespace reviewtest;

// Stands in for the system's link opener and records each URL. QDesktopServices finds the slot by
// its name at run time, which is why this is a QObject with Q_OBJECT and why the moc output is
// included at the end.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

// Call after sync. Events are processed after the click so that pending work is done before the
// sheet is fetched; callers check the result for null before using it.
ScanDetailsSheet* openSheet(Screen& screen) {
    auto* show = screen.view().sidebar()->coverage()->findChild<PlainTextButton*>(QStringLiteral("showLocations"));
    QTest::mouseClick(show, Qt::LeftButton);
    QApplication::processEvents();
    return screen.view().scanDetails();
}

const QString kPosix = CleanScanIssue::posixErrorDomain();

TEST(ScanDetailsSheet, BlockedLocationsOpenTheAccessSettingsOnReturnAndCloseOnEscape) {
    Screen screen({});
    // The third issue has the same domain but code 2, so it gets a card of its own and is left out
    // of the heading's count of 2.
    screen.report.issues = {
        issue(QStringLiteral("~/Library/Caches/com.example.locked"), QStringLiteral("Permission denied"), kPosix, 13),
        issue(QStringLiteral("~/Library/Mail"), QStringLiteral("Operation not permitted"), kPosix, 1),
        issue(QStringLiteral("~/gone"), QStringLiteral("No such file or directory"), kPosix, 2),
    };
    screen.candidates = candidates({{QStringLiteral("/h/pip")}});
    screen.sync();
    ScanDetailsSheet* sheet = openSheet(screen);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->objectName(), QStringLiteral("scanDetails"));
    EXPECT_EQ(sheet->size(), QSize(560, 420));
    // The expected edge colour comes from the sheet's own scheme, so the check doesn't depend on
    // light or dark.
    EXPECT_EQ(designtest::edgeFaults(sheet->grab().toImage(), Kestrin::rule(Kestrin::schemeOf(sheet))), 0);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->findChild<KestrinText*>(QStringLiteral("scanDetailsHeading"))->text(),
              QStringLiteral("macOS blocked 2 locations"));
    EXPECT_EQ(sheet->cardTitles(), (QStringList{QStringLiteral("Needs Full Disk Access · 2"),
                                                QStringLiteral("No such file or directory · 1")}));
    ASSERT_TRUE(sheet->accessButton()->isVisible());

    // Copying takes the unblocked location as well, in report order.
    QTest::mouseClick(sheet->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("~/Library/Caches/com.example.locked  Permission denied\n"
                             "~/Library/Mail  Operation not permitted\n"
                             "~/gone  No such file or directory"));

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("x-apple.systempreferences"), &catcher, "open");
    QTest::keyClick(sheet, Qt::Key_Return);
    // The handler is global to the application. It is removed before the next ASSERT, which
    // returns from the test on failure and would leave it registered.
    QDesktopServices::unsetUrlHandler(QStringLiteral("x-apple.systempreferences"));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.first().toString(),
              QStringLiteral("x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_AllFiles"));
    // Opening the settings must not dismiss the sheet; Escape does that below.
    EXPECT_TRUE(screen.view().showingScanDetails());
    EXPECT_TRUE(sheet->isVisible());

    QTest::keyClick(sheet, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(screen.view().showingScanDetails());
}

TEST(ScanDetailsSheet, WithoutBlockedLocationsReturnCloses) {
    Screen screen(candidates({{QStringLiteral("/h/pip")}}));
    // With neither domain nor code the issue isn't blocked, so the access button stays hidden and
    // Return closes the sheet.
    screen.report.issues = {issue(QStringLiteral("~/slow"), QStringLiteral("Timed out"), std::nullopt, std::nullopt)};
    screen.sync();
    ScanDetailsSheet* sheet = openSheet(screen);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->heading()->text(), QStringLiteral("Locations not measured"));
    EXPECT_FALSE(sheet->accessButton()->isVisible());
    EXPECT_EQ(sheet->cardTitles(), QStringList{QStringLiteral("Timed out · 1")});
    QTest::keyClick(sheet, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(screen.view().showingScanDetails());
}

}  // namespace

#include "scan_details_sheet_test.moc"
