/*
 * Runs the history sheet and its loader against a log file the tests write at OperationLog::url().
 * Loader tests call HistoryLog::load directly; sheet tests click the History button and compare
 * the dialog with workspace().history, which holds the text while the sheet is open and is empty
 * once it closes. Where a test expects log lines in the sheet, it writes them before openSheet().
 */
#include "workspace/history_sheet.h"
#include "design/kestrin_text.h"
#include "services/operation_log.h"
#include "tests/support/fixture_tree.h"
#include "tests/workspace/shell_test_support.h"
#include "workspace/page_blocks.h"
#include "workspace/state_presentation.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

using shelltest::ShellTest;

class HistorySheetTest : public ShellTest {
protected:
    // Replaces the whole log, because WriteOnly truncates, so a second call in one test leaves
    // only its own content. The file is flushed and closed on return, before a load can read it.
    void writeLog(const QByteArray& content) {
        QDir().mkpath(QFileInfo(OperationLog::url()).absolutePath());
        QFile file(OperationLog::url());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Finds the button by object name and clicks it as a user would. The result is null when no
    // dialog is open or it is no HistorySheet, so callers assert on it first.
    HistorySheet* openSheet() {
        window();
        QTest::mouseClick(window().findChild<QAbstractButton*>(QStringLiteral("History")), Qt::LeftButton);
        return qobject_cast<HistorySheet*>(window().historySheet()->dialog());
    }
};

TEST_F(HistorySheetTest, WithoutALogTheSheetSaysNothingWasRecordedAndShowsWhereTheLogWouldBe) {
    HistorySheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(workspace().history(), QStringLiteral("No cleanup activity recorded yet."));
    EXPECT_EQ(sheet->textView()->toPlainText(), QStringLiteral("No cleanup activity recorded yet."));
    EXPECT_EQ(sheet->findChild<KestrinText*>(QStringLiteral("historyPath"))->text(),
              QStringLiteral("~/Library/Logs/Velmoret/operations.log"));
    EXPECT_EQ(sheet->size(), QSize(720, 460));
    EXPECT_TRUE(sheet->windowModality() == Qt::WindowModal);
}

TEST_F(HistorySheetTest, TheSheetHoldsTheLastSixtyThousandCharacters) {
    // A log of exactly tailLength is kept whole. One more character in front pushes out the oldest
    // one, the "b".
    const QByteArray exact(HistoryLog::tailLength, 'a');
    writeLog(exact);
    EXPECT_EQ(HistoryLog::load(OperationLog::url()).size(), HistoryLog::tailLength);

    writeLog("b" + exact);
    const QString tail = HistoryLog::load(OperationLog::url());
    EXPECT_EQ(tail.size(), HistoryLog::tailLength);
    EXPECT_FALSE(tail.contains(u'b'));
}

TEST_F(HistorySheetTest, TheTailIsCutBetweenCharactersNeverInsideOne) {
    // Each "é" is an e and a combining accent; each face is a surrogate pair.
    const QString accented = QStringLiteral("e\u0301");
    // The limit counts characters as read, not QChars: the tail here has 2 * tailLength QChars,
    // and only the leading "x" is dropped.
    writeLog((QStringLiteral("x") + accented.repeated(HistoryLog::tailLength)).toUtf8());
    const QString accentedTail = HistoryLog::load(OperationLog::url());
    EXPECT_EQ(accentedTail, accented.repeated(HistoryLog::tailLength));

    const QString face = QStringLiteral("\U0001F600");
    writeLog(face.repeated(HistoryLog::tailLength + 1).toUtf8());
    EXPECT_EQ(HistoryLog::load(OperationLog::url()), face.repeated(HistoryLog::tailLength));
}

TEST_F(HistorySheetTest, AnUnreadableOrRotatedAwayLogReadsAsEmpty) {
    // The bytes FF FE are not valid UTF-8, and they make the whole log read as empty, including
    // its good first line.
    writeLog("[2026-01-01 10:00:00] [clean run=1] REMOVED /x\n\xff\xfe broken");
    EXPECT_EQ(HistoryLog::load(OperationLog::url()), HistoryLog::emptyText());

    QFile::rename(OperationLog::url(), OperationLog::rotatedUrl());
    EXPECT_EQ(HistoryLog::load(OperationLog::url()), HistoryLog::emptyText());
}

TEST_F(HistorySheetTest, TheSheetOpensAtTheOldestLineAndDoneClosesIt) {
    QByteArray log;
    for (int i = 0; i < 400; ++i)
        log += QByteArray("[2026-01-01 10:00:00] [clean run=abc] REMOVED /line/") + QByteArray::number(i) + '\n';
    writeLog(log);
    HistorySheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->textView()->toPlainText().startsWith(
        QStringLiteral("[2026-01-01 10:00:00] [clean run=abc] REMOVED /line/0")));
    EXPECT_EQ(sheet->textView()->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(sheet->textView()->isReadOnly());

    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("Done")), Qt::LeftButton);
    EXPECT_FALSE(workspace().history().has_value());
    EXPECT_EQ(window().historySheet()->dialog(), nullptr);
}

TEST_F(HistorySheetTest, RevealLogShowsTheLogFileAndKeepsTheSheetOpen) {
    QStringList revealed;
    PageBlocksTesting::setRevealer([&revealed](const QString& path) { revealed.append(path); });
    HistorySheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("Reveal Log")), Qt::LeftButton);
    // The revealer refers to the local list, so it is removed before the list goes out of scope.
    PageBlocksTesting::setRevealer(nullptr);
    EXPECT_EQ(revealed, QStringList{OperationLog::url()});
    EXPECT_TRUE(workspace().history().has_value());
    EXPECT_EQ(window().historySheet()->dialog(), sheet);
}

TEST_F(HistorySheetTest, ClearingTheStateClosesTheSheet) {
    HistorySheet* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // The sheet is still asked for its visibility afterwards, so closing must not delete the
    // dialog on the spot.
    workspace().history.set(std::nullopt);
    EXPECT_EQ(window().historySheet()->dialog(), nullptr);
    EXPECT_FALSE(sheet->isVisible());
}

}  // namespace
