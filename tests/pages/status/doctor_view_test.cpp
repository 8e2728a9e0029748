/*
 * Runs the diagnostics view against a sample feed that the test can hold back. The first test
 * follows the view from its waiting text through a refresh to a full report, a change of the last
 * scan and a copy to the clipboard. The second closes the view by mouse and by keyboard. The view
 * is tied to the workspace, which supplies the scan and carries the flag that says whether the
 * sheet is open.
 */
#include "pages/status/doctor_view.h"

#include "tests/pages/status/status_page_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QVBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cerrno>

namespace {

class DoctorViewTest : public statustest::StatusPageTest {};

TEST_F(DoctorViewTest, CollectsThenShowsTheReportAndCopiesItAfresh) {
    // Held before the view exists, so that no sample can arrive before the waiting state has been
    // looked at.
    feed().hold();
    workspace().showingDoctor.set(true);
    auto* view = new DoctorView(workspace());
    host(view, 600);
    auto* report = view->findChild<QPlainTextEdit*>(QStringLiteral("doctorReport"));
    auto* copy = view->findChild<QPushButton*>(QStringLiteral("Copy Diagnostics"));
    ASSERT_NE(report, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(report->toPlainText(), QStringLiteral("Collecting system diagnostics…"));
    // The waiting text is no report, so there is nothing to copy yet.
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_TRUE(report->isReadOnly());

    // Refresh asks for a sample; the report follows when it is published.
    feed().letThrough();
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("Refresh")), Qt::LeftButton);
    // The sample is published some time after the click. The copy button becomes enabled together
    // with the report, which makes it the sign to wait for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return copy->isEnabled(); }, 5000));
    QStringList lines = report->toPlainText().split(u'\n');
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[3], QStringLiteral("Memory: 11.2 GB used of 16 GB"));
    EXPECT_EQ(lines[5], QStringLiteral("Battery: 76% · Charging"));
    EXPECT_EQ(lines[6], QStringLiteral("Disk Access: Clean scan pending"));

    CleanReport scan;
    scan.issues = {CleanScanIssue::access(home.file(QStringLiteral("Library/Mail")), QStringLiteral("Measure"), EACCES)};
    workspace().cleanReport.set(scan);
    // The line changes as soon as the scan is set, without another refresh; one EACCES issue makes
    // one restricted location.
    EXPECT_EQ(report->toPlainText().split(u'\n').value(6), QStringLiteral("Disk Access: 1 restricted scan locations"));

    // Emptied first, so that text left on the clipboard cannot satisfy the comparison.
    QApplication::clipboard()->clear();
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), report->toPlainText());
    EXPECT_FALSE(QApplication::clipboard()->text().endsWith(u'\n'));
}

TEST_F(DoctorViewTest, DoneAndReturnCloseTheSheet) {
    workspace().showingDoctor.set(true);
    auto* view = new DoctorView(workspace());
    host(view, 600);
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("Done")), Qt::LeftButton);
    EXPECT_FALSE(workspace().showingDoctor());
    EXPECT_TRUE(view->findChild<QPushButton*>(QStringLiteral("Done"))->isDefault());

    // In the sheet, Return presses Done even while another button has the focus.
    workspace().showingDoctor.set(true);
    // A default button answers Return only inside a dialog, so this part needs a real QDialog. The
    // flag was raised again just above because the click on Done had lowered it.
    QDialog sheet;
    auto* column = new QVBoxLayout(&sheet);
    auto* inSheet = new DoctorView(workspace());
    // The layout makes the view a child of the dialog, which deletes it at the end of the test.
    column->addWidget(inSheet);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QPushButton* refresh = inSheet->findChild<QPushButton*>(QStringLiteral("Refresh"));
    // In a QDialog a focused auto-default button would take Return for itself. The check below
    // thus holds only while Refresh is not one.
    refresh->setFocus();
    QTest::keyClick(refresh, Qt::Key_Return);
    EXPECT_FALSE(workspace().showingDoctor());
}

}  // namespace
