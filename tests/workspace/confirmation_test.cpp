/*
 * Tests the alert that the window shows for the review held in the workspace's pending state.
 * Setting a review brings up the alert, and its buttons clear the review, with the action button
 * also running the review's function. The tests create the window first, set a review and then
 * drive the alert through mouse or key events. They cover the life of a review, the display of
 * awkward names, keyboard focus and the layout in both appearances.
 */
#include "design/focus_ring.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"
#include "tests/design/design_test_support.h"
#include "tests/workspace/shell_test_support.h"
#include "workspace/confirmation_alert.h"
#include "workspace/state_presentation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

using shelltest::ShellTest;

class ConfirmationTest : public ShellTest {
protected:
    // Looks the dialog up afresh on each call, so it follows a replaced alert. The result is null
    // when no dialog is up, which the tests use to see that the alert has closed.
    ConfirmationAlert* alert() { return qobject_cast<ConfirmationAlert*>(window().alert()->dialog()); }

    // The message carries bold tags on purpose: they must reach the user as typed characters,
    // which the plain text checks depend on.
    Review review(const QString& action, std::function<void()> run) {
        return Review::make(QStringLiteral("Remove launch item?"),
                            QStringLiteral("“<b>com.example.agent</b>” will be unloaded and moved to Trash."), action,
                            std::move(run));
    }
};

TEST_F(ConfirmationTest, APendingReviewIsShownWithItsDestructiveActionAndCancelAsTheDefault) {
    window();
    workspace().pending.set(review(QStringLiteral("Remove"), [] {}));
    ConfirmationAlert* shown = alert();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->windowModality() == Qt::WindowModal);
    EXPECT_EQ(shown->text(), QStringLiteral("Remove launch item?"));
    EXPECT_EQ(shown->informativeText(),
              QStringLiteral("“<b>com.example.agent</b>” will be unloaded and moved to Trash."));
    EXPECT_EQ(shown->textFormat(), Qt::PlainText);
    QLabel* message = nullptr;
    // Finds the label that really draws the message, since the format set on the box alone does
    // not prove how that label treats the tags.
    for (QLabel* label : shown->findChildren<QLabel*>()) {
        if (label->text() == shown->informativeText()) message = label;
    }
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_EQ(shown->actionButton()->text(), QStringLiteral("Remove"));
    EXPECT_EQ(shown->buttonRole(shown->actionButton()), QMessageBox::DestructiveRole);
    EXPECT_EQ(static_cast<QAbstractButton*>(shown->defaultButton()), shown->cancelButton());
    EXPECT_EQ(shown->escapeButton(), shown->cancelButton());
}

TEST_F(ConfirmationTest, CancelClearsTheReviewAndRunsNothing) {
    window();
    int runs = 0;
    workspace().pending.set(review(QStringLiteral("Remove"), [&runs] { ++runs; }));
    QTest::mouseClick(alert()->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(workspace().pending().has_value());
    EXPECT_EQ(runs, 0);
    // No waiting is needed here: the alert must be gone by the time the click returns.
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(ConfirmationTest, TheActionRunsOnceTheReviewIsClearedAndMayAskForTheNext) {
    window();
    QStringList seen;
    // The action records whether its own review is still pending and then sets another. If the
    // review were cleared after the action ran, that clearing would wipe out the new one as well.
    workspace().pending.set(review(QStringLiteral("Quit"), [&] {
        seen.append(workspace().pending().has_value() ? QStringLiteral("still pending") : QStringLiteral("cleared"));
        workspace().pending.set(review(QStringLiteral("Remove"), [] {}));
    }));
    QTest::mouseClick(alert()->actionButton(), Qt::LeftButton);
    EXPECT_EQ(seen, QStringList{QStringLiteral("cleared")});
    ASSERT_TRUE(workspace().pending().has_value());
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->actionButton()->text(), QStringLiteral("Remove"));
}

TEST_F(ConfirmationTest, ANewReviewReplacesTheOneShown) {
    window();
    int firstRuns = 0;
    int secondRuns = 0;
    workspace().pending.set(review(QStringLiteral("Quit"), [&firstRuns] { ++firstRuns; }));
    // A guarded pointer, because the first alert may be deleted when it is replaced. It then reads
    // as null, and the check below accepts either a deleted or a hidden alert.
    QPointer<ConfirmationAlert> first = alert();
    workspace().pending.set(review(QStringLiteral("Uninstall"), [&secondRuns] { ++secondRuns; }));
    ASSERT_NE(alert(), nullptr);
    EXPECT_NE(alert(), first.data());
    EXPECT_TRUE(!first || !first->isVisible());
    EXPECT_TRUE(workspace().pending().has_value());

    QTest::mouseClick(alert()->actionButton(), Qt::LeftButton);
    // The replaced review must be dropped without running; the click reaches the second one alone.
    EXPECT_EQ(firstRuns, 0);
    EXPECT_EQ(secondRuns, 1);
}

TEST_F(ConfirmationTest, NamesShowWhatWouldReorderThemAndALongNameWrapsInsideTheAlert) {
    window();
    // 251 letters and the 4 characters of ".deb". The name has no space, so wrapping at words
    // alone would find no place to break it.
    const QString longName = QString(251, u'n') + QStringLiteral(".deb");  // 255 bytes
    workspace().pending.set(Review::make(QStringLiteral("Move 2 selected items to Trash?"),
                                         QStringLiteral("rtl\u202Egpj.deb, ") + longName +
                                             QStringLiteral(". You can restore these items from Trash."),
                                         QStringLiteral("Move to Trash"), [] {}));
    ConfirmationAlert* shown = alert();
    ASSERT_NE(shown, nullptr);
    // Gives the alert time to be laid out before its sizes are measured.
    QTest::qWait(50);
    auto* message = shown->findChild<KestrinText*>(QStringLiteral("alertMessage"));
    ASSERT_NE(message, nullptr);
    ASSERT_TRUE(message->isVisible());
    // Read as written, not as "rtl" and a name ending in ".jpg".
    EXPECT_TRUE(message->text().startsWith(QStringLiteral("rtl\\u202egpj.deb, "))) << message->text().toStdString();
    EXPECT_FALSE(message->text().contains(QChar(0x202E)));

    // The name is wider than the alert: it is broken onto lines that all lie
    // inside it, and the text is given the height of every line.
    EXPECT_GT(QFontMetrics(message->font()).horizontalAdvance(longName), shown->width());
    // Maps the right edge of the text into the alert's coordinates, so that the margins around the
    // text count too.
    EXPECT_LE(message->mapTo(shown, QPoint(message->width(), 0)).x(), shown->width());
    EXPECT_GE(message->height(), message->heightForWidth(message->width()));
    EXPECT_GE(message->height(), 3 * QFontMetrics(message->font()).height());
}

// Opened from the keyboard, the alert shows the ring on Cancel, which
// Return and Escape press; Tab moves the ring and Return together. Neither
// button looks any other way for holding the focus or being the one Return
// presses. Once the alert closes, the control that opened it has the ring.
TEST_F(ConfirmationTest, AnAlertOpenedFromTheKeyboardShowsTheRingOnTheButtonReturnPresses) {
    int runs = 0;
    QPushButton* before = nullptr;
    QPushButton* opener = nullptr;
    PageCatalog catalog = PageCatalog::standard();
    // The page is built by this function, which also fills in the two button pointers. They stay
    // null until then, hence the check before they are used.
    catalog.setPage(Page::overview, [&](Workspace& ws) {
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        before = new QPushButton(QStringLiteral("Reveal"));
        opener = new QPushButton(QStringLiteral("Move to Trash"));
        layout->addWidget(before);
        layout->addWidget(opener);
        // The column is the context of the connection, so the connection ends when the page is
        // destroyed.
        QObject::connect(opener, &QPushButton::clicked, column, [this, &ws, &runs] {
            ws.pending.set(review(QStringLiteral("Move to Trash"), [&runs] { ++runs; }));
        });
        return column;
    });
    window(std::move(catalog));
    workspace().navigate(Page::overview);
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    ASSERT_NE(opener, nullptr);
    // Focus starts one button earlier so that the opener gets it through a real Tab press. Focus
    // set from code would not count as keyboard use, and the ring is expected for the keyboard.
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(opener->hasFocus());

    // Opens the alert with Space on the focused button. Null means that no alert came up or that
    // it did not become the active window, without which the focus checks would mean nothing.
    const auto openAlert = [&]() -> ConfirmationAlert* {
        QTest::keyClick(opener, Qt::Key_Space);
        ConfirmationAlert* shown = alert();
        if (shown && !QTest::qWaitFor([shown] { return QApplication::activeWindow() == shown; })) return nullptr;
        return shown;
    };
    // Run after each way of closing the alert: both the focus and the ring must return to the
    // button that opened it.
    const auto backOnTheOpener = [&] {
        // The window system gives the window back its activation.
        window().activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &window(); }));
        EXPECT_EQ(QApplication::focusWidget(), opener);
        EXPECT_EQ(Kestrin::focusRingTarget(), opener);
    };

    ConfirmationAlert* shown = openAlert();
    ASSERT_NE(shown, nullptr);
    // The casts rely on both buttons being push buttons, which isDefault needs.
    auto* cancel = static_cast<QPushButton*>(shown->cancelButton());
    auto* action = static_cast<QPushButton*>(shown->actionButton());
    EXPECT_TRUE(cancel->hasFocus());
    EXPECT_EQ(Kestrin::focusRingTarget(), cancel);
    EXPECT_TRUE(cancel->isDefault());
    // Taken while Cancel has the focus and is the default, and the action is neither. After Tab
    // the roles are swapped, and equal images then show that neither state changes how a button is
    // drawn.
    const QImage cancelFocused = designtest::Host::grab(cancel);
    const QImage actionAside = designtest::Host::grab(action);

    QTest::keyClick(cancel, Qt::Key_Tab);
    ASSERT_TRUE(action->hasFocus());
    EXPECT_EQ(Kestrin::focusRingTarget(), action);
    EXPECT_TRUE(action->isDefault());
    EXPECT_FALSE(cancel->isDefault());
    EXPECT_TRUE(designtest::Host::grab(cancel) == cancelFocused);
    EXPECT_TRUE(designtest::Host::grab(action) == actionAside);
    // The one Return that lands on the action, so the run count must be 1 here and still 1 after
    // the two cancelled alerts below.
    QTest::keyClick(action, Qt::Key_Return);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(alert(), nullptr);
    backOnTheOpener();

    shown = openAlert();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Kestrin::focusRingTarget(), shown->cancelButton());
    // A new alert starts on Cancel again, although the last one closed with the action focused;
    // Return must therefore cancel.
    QTest::keyClick(shown->cancelButton(), Qt::Key_Return);
    EXPECT_EQ(alert(), nullptr);
    backOnTheOpener();

    shown = openAlert();
    ASSERT_NE(shown, nullptr);
    QTest::keyClick(shown->cancelButton(), Qt::Key_Escape);
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(runs, 1);
    backOnTheOpener();
}

TEST_F(ConfirmationTest, AnAmpersandInTheActionTitleIsShownAsItIs) {
    window();
    workspace().pending.set(review(QStringLiteral("Quit & Remove"), [] {}));
    // Qt reads a single ampersand in a button's text as the mark of a shortcut letter. Doubled, it
    // is drawn as one, so "Quit && Remove" appears as "Quit & Remove".
    EXPECT_EQ(alert()->actionButton()->text(), QStringLiteral("Quit && Remove"));
}

TEST_F(ConfirmationTest, TheAlertKeepsEvenMarginsInsideAnEdgeInBothAppearances) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(rawValue(appearance).toStdString());
        window();
        // Set before the review, so that the alert comes up in the appearance under test.
        workspace().appearance.set(appearance);
        workspace().pending.set(review(QStringLiteral("Remove"), [] {}));
        ConfirmationAlert* shown = alert();
        ASSERT_NE(shown, nullptr);
        // The alert has to be on screen and its pending events handled before positions are read
        // and the picture is taken.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        QApplication::processEvents();
        // The texts and the buttons, as far as they reach on each side.
        QRect content;
        const QList<QWidget*> parts{shown->findChild<KestrinText*>(QStringLiteral("alertTitle")),
                                    shown->findChild<KestrinText*>(QStringLiteral("alertMessage")),
                                    shown->actionButton(), shown->cancelButton()};
        for (QWidget* part : parts) {
            ASSERT_TRUE(part && part->isVisible());
            // Uniting with a null rectangle gives the other one, so the first part sets the bounds
            // and the later ones widen them.
            content |= QRect(part->mapTo(shown, QPoint(0, 0)), part->size());
        }
        const int left = content.left();
        // QRect's right() is the last column inside the rectangle, hence the 1. With an alert 400
        // wide and content from 24 to 375, both margins come to 24.
        const int right = shown->width() - 1 - content.right();
        EXPECT_NEAR(left, right, 2);
        EXPECT_GE(right, 20);
        // Compares the alert's border with the rule colour of the same appearance; no fault may be
        // found along the edge.
        EXPECT_EQ(designtest::edgeFaults(shown->grab().toImage(), Kestrin::rule(*preferredScheme(appearance))), 0);
        // Closes the alert so that the next appearance starts with no review pending.
        QTest::mouseClick(shown->cancelButton(), Qt::LeftButton);
    }
}

}  // namespace
