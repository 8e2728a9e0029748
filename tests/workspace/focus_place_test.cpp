/*
 * Checks where the focus, its ring and the page's scroll position go when the focused control is
 * disabled, hidden or deleted, and when a disabled one is enabled again. The fixture fills the
 * Overview page with a long column of buttons and scrolls to one of them; a test then focuses a
 * button, makes it leave and compares all three. How the button was reached matters: a click
 * leaves the page where it was, while a key brings the next control into view. Whatever is put in
 * front of the window has to be gone again before the focus is read.
 */
#include "design/focus_ring.h"
#include "tests/workspace/shell_test_support.h"
#include "workspace/confirmation_alert.h"
#include "workspace/page_area.h"
#include "workspace/state_presentation.h"

#include <QDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

using shelltest::ShellTest;

// Enough for the test that goes furthest down: ten cases from button 30 in steps of 3 end at
// button 57, with 58 as its next control.
constexpr int kButtons = 60;

// The Overview page as a column of buttons taller than the window, the
// window on it, scrolled so that `shown` stands in view.
class FocusPlaceTest : public ShellTest {
protected:
    // The page builder fills `buttons` when the window builds the page, so the list is empty
    // before that. It appends without clearing: a second build would make 120 buttons and fail the
    // size check below.
    void open(int shown) {
        PageCatalog catalog = PageCatalog::standard();
        catalog.setPage(Page::overview, [this](Workspace&) {
            auto* column = new QWidget;
            auto* layout = new QVBoxLayout(column);
            for (int i = 0; i < kButtons; ++i) {
                // Each button in a row of its own, as a panel's rows are.
                auto* row = new QWidget;
                auto* inRow = new QVBoxLayout(row);
                inRow->setContentsMargins(0, 0, 0, 0);
                auto* button = new QPushButton(QStringLiteral("Button %1").arg(i));
                button->setAutoDefault(false);
                inRow->addWidget(button);
                layout->addWidget(row);
                buttons.append(button);
            }
            return column;
        });
        window(std::move(catalog));
        workspace().navigate(Page::overview);
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        page = window().currentArea()->findChild<ScrollingPage*>();
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(buttons.size(), kButtons);
        // With margins of 0 the page scrolls no further than it must, so a button reached from
        // above ends at the lower edge with the next one out of view.
        page->ensureWidgetVisible(buttons[shown], 0, 0);
    }

    int scrolled() const { return page->verticalScrollBar()->value(); }

    // What stands in front of the window while a control leaves.
    enum class Front { nothing, confirmation, anotherWindow };

    // Puts `front` in front of the window and waits until it is active.
    void bringForward(Front front) {
        if (front == Front::confirmation) {
            workspace().pending.set(Review::make(QStringLiteral("Remove?"), QString(), QStringLiteral("Remove"), [] {}));
            auto* alert = qobject_cast<ConfirmationAlert*>(window().alert()->dialog());
            ASSERT_NE(alert, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowActive(alert));
        } else if (front == Front::anotherWindow) {
            other = std::make_unique<QWidget>();
            other->resize(200, 100);
            other->show();
            other->activateWindow();
            ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == other.get(); }));
            ASSERT_FALSE(window().isActiveWindow());
        }
    }

    // Takes away what bringForward() put up. The wait at the end matters because
    // QApplication::focusWidget() answers for the active window.
    void sendBack(Front front) {
        if (front == Front::confirmation) {
            auto* alert = qobject_cast<ConfirmationAlert*>(window().alert()->dialog());
            ASSERT_NE(alert, nullptr);
            QTest::mouseClick(alert->cancelButton(), Qt::LeftButton);
        } else if (front == Front::anotherWindow) {
            other.reset();
            window().activateWindow();
        }
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &window(); }));
    }

    std::unique_ptr<QWidget> other;
    // The page owns the buttons, not this list. Those a test deletes stay here as dangling
    // pointers, so later cases go on to higher indexes.
    QList<QPushButton*> buttons;
    ScrollingPage* page = nullptr;
};

// Whether `widget` lies wholly inside the page's view.
bool inView(const ScrollingPage* page, const QWidget* widget) {
    return page->viewport()->rect().contains(QRect(widget->mapTo(page->viewport(), QPoint(0, 0)), widget->size()));
}

TEST_F(FocusPlaceTest, AControlThatLeavesWhileFocusedHandsTheFocusToTheNextControl) {
    // A deleted control goes as a page rebuilt under it takes it: by its own
    // key press (a click could not finish on a button that is gone).
    enum class Leave { disabled, hidden, deleted, deletedWithItsRow };
    struct Case {
        const char* what;
        Leave leave;
        Front front;
    };
    const Case cases[] = {
        {"disabled by its own click", Leave::disabled, Front::nothing},
        {"hidden by its own click", Leave::hidden, Front::nothing},
        {"disabled while a confirmation is in front", Leave::disabled, Front::confirmation},
        {"hidden while a confirmation is in front", Leave::hidden, Front::confirmation},
        {"disabled while another window is active", Leave::disabled, Front::anotherWindow},
        {"hidden while another window is active", Leave::hidden, Front::anotherWindow},
        {"deleted by its own key press", Leave::deleted, Front::nothing},
        {"deleted with its row by its own key press", Leave::deletedWithItsRow, Front::nothing},
        {"deleted with its row while a confirmation is in front", Leave::deletedWithItsRow, Front::confirmation},
        {"deleted with its row while another window is active", Leave::deletedWithItsRow, Front::anotherWindow},
    };
    open(30);
    int at = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case its own button, low in the view, with the next one
        // below it, out of view.
        QPushButton* button = buttons[at];
        QPushButton* next = buttons[at + 1];
        // Three apart, so a case meets neither the button that left in the one before nor the one
        // that took the focus.
        at += 3;
        page->ensureWidgetVisible(button, 0, 0);
        // Deletes at once, not with deleteLater(), so the control is gone within its own key press
        // and the focus has to move on from there.
        const auto leave = [&c, button] {
            switch (c.leave) {
            case Leave::disabled: button->setEnabled(false); break;
            case Leave::hidden: button->hide(); break;
            case Leave::deleted: delete button; break;
            case Leave::deletedWithItsRow: delete button->parentWidget(); break;
            }
        };
        const bool byKey = c.leave == Leave::deleted || c.leave == Leave::deletedWithItsRow;
        // With nothing in front, the button's own click makes it leave. Otherwise the input just
        // leaves it focused, and leave() is called by hand once the other window is active.
        if (c.front == Front::nothing) QObject::connect(button, &QPushButton::clicked, button, leave);
        const int before = scrolled();
        // The last checks depend on both of these: room above would show a jump to the top, and a
        // next control out of view shows whether the page scrolled to it.
        ASSERT_GT(before, 0);
        ASSERT_FALSE(inView(page, next));
        if (byKey) {
            // Not the Tab reason, so there is no ring to hand on, and none is expected below even
            // in the cases that use a key.
            button->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(button, Qt::Key_Space);
        } else {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        if (c.front != Front::nothing) {
            ASSERT_TRUE(button->hasFocus());
            ASSERT_NO_FATAL_FAILURE(bringForward(c.front));
            leave();
            ASSERT_NO_FATAL_FAILURE(sendBack(c.front));
        }

        // Not the page, nor the row around the button.
        EXPECT_EQ(QApplication::focusWidget(), next);
        EXPECT_EQ(Kestrin::focusRingTarget(), nullptr);
        // A click leaves the page where it was; after a key the control
        // that takes the focus comes into view.
        if (byKey) {
            // The input on the button decides, not the one that closed the window in front: the
            // confirmation is cancelled with a click, yet after a key the next control must still
            // come into view.
            EXPECT_TRUE(inView(page, next));
        } else {
            EXPECT_EQ(scrolled(), before);
        }
    }
}

TEST_F(FocusPlaceTest, TheRingOfAControlThatLeavesGoesToTheNextControl) {
    open(30);
    for (const bool disabled : {true, false}) {
        SCOPED_TRACE(disabled ? "disabled" : "deleted with its row");
        const int at = disabled ? 30 : 40;
        QPushButton* button = buttons[at];
        page->ensureWidgetVisible(button, 0, 0);
        QObject::connect(button, &QPushButton::clicked, button, [button, disabled] {
            if (disabled)
                button->setEnabled(false);
            else
                delete button->parentWidget();
        });
        // A click on the button before and then a real Tab bring the focus here by key, which is
        // what puts the ring on this button.
        QTest::mouseClick(buttons[at - 1], Qt::LeftButton);
        QTest::keyClick(buttons[at - 1], Qt::Key_Tab);
        ASSERT_TRUE(button->hasFocus());
        ASSERT_EQ(Kestrin::focusRingTarget(), button);

        QTest::keyClick(button, Qt::Key_Space);
        EXPECT_EQ(QApplication::focusWidget(), buttons[at + 1]);
        EXPECT_EQ(Kestrin::focusRingTarget(), buttons[at + 1]);
        EXPECT_TRUE(inView(page, buttons[at + 1]));
    }
}

TEST_F(FocusPlaceTest, AControlDisabledByItsOwnJobHasTheFocusBackOnceEnabled) {
    enum class Meanwhile { nothing, aKey, aClick, everythingDisabled, confirmation };
    struct Case {
        const char* what;
        bool byKey;
        Meanwhile meanwhile;
        bool back;
    };
    // `back` says whether the focus returns once the button is enabled. A key or click that moves
    // the focus on gives that up; a page disabled as a whole or a confirmation does not.
    const Case cases[] = {
        {"started by a key", true, Meanwhile::nothing, true},
        {"started by a click", false, Meanwhile::nothing, true},
        {"a key moved on meanwhile", true, Meanwhile::aKey, false},
        {"a click moved on meanwhile", true, Meanwhile::aClick, false},
        {"every control disabled meanwhile", true, Meanwhile::everythingDisabled, true},
        {"enabled while a confirmation is in front", true, Meanwhile::confirmation, true},
    };
    open(10);
    int at = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPushButton* button = buttons[at];
        QPushButton* next = buttons[at + 1];
        QPushButton* further = buttons[at + 2];
        at += 4;
        // With the last of the three in view, the focus can move among them without scrolling, so
        // the scroll value can be compared exactly.
        page->ensureWidgetVisible(further, 0, 0);
        const QMetaObject::Connection job =
            QObject::connect(button, &QPushButton::clicked, button, [button] { button->setEnabled(false); });
        if (c.byKey) {
            // `at` has already moved on by 4, so at - 5 is the button just before this one: for
            // button 10, `at` is 14 and this is button 9.
            QTest::mouseClick(buttons[at - 5], Qt::LeftButton);
            QTest::keyClick(buttons[at - 5], Qt::Key_Tab);
            ASSERT_EQ(Kestrin::focusRingTarget(), button);
            QTest::keyClick(button, Qt::Key_Space);
        } else {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QObject::disconnect(job);
        ASSERT_EQ(QApplication::focusWidget(), next);
        const int before = scrolled();

        switch (c.meanwhile) {
        case Meanwhile::nothing:
            button->setEnabled(true);
            break;
        case Meanwhile::aKey:
            // Tab goes from `next` to `further`, where the click case ends as well, so one check
            // below serves both.
            QTest::keyClick(next, Qt::Key_Tab);
            button->setEnabled(true);
            break;
        case Meanwhile::aClick:
            QTest::mouseClick(further, Qt::LeftButton);
            button->setEnabled(true);
            break;
        case Meanwhile::everythingDisabled:
            // A job that shuts the whole page, then opens it control by
            // control: the focus waits on the page, then goes back.
            page->widget()->setEnabled(false);
            // This does not enable the button, which was disabled by a call of its own. `next` is
            // usable again before it, and the focus must still end on the button.
            page->widget()->setEnabled(true);
            button->setEnabled(true);
            break;
        case Meanwhile::confirmation:
            ASSERT_NO_FATAL_FAILURE(bringForward(Front::confirmation));
            // The button is enabled while the confirmation is the active window, so the focus can
            // be seen on it only after Escape has closed that.
            button->setEnabled(true);
            QTest::keyClick(window().alert()->dialog(), Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &window(); }));
            break;
        }

        if (c.back) {
            EXPECT_EQ(QApplication::focusWidget(), button);
            EXPECT_EQ(Kestrin::focusRingTarget(), c.byKey ? button : nullptr);
            EXPECT_EQ(scrolled(), before);
        } else {
            EXPECT_EQ(QApplication::focusWidget(), further);
        }
    }
}

TEST_F(FocusPlaceTest, TabAndShiftTabStillBringTheirControlIntoView) {
    open(0);
    page->verticalScrollBar()->setValue(0);
    // The last button wholly in view, then Tab to the one below it.
    int last = 0;
    // Stops at the first button not wholly in view, so the Tab to last + 1 has to scroll the page.
    while (last + 1 < kButtons &&
           page->viewport()->rect().contains(
               QRect(buttons[last + 1]->mapTo(page->viewport(), QPoint(0, 0)), buttons[last + 1]->size())))
        ++last;
    ASSERT_LT(last + 1, kButtons);
    QTest::mouseClick(buttons[last], Qt::LeftButton);
    QTest::keyClick(buttons[last], Qt::Key_Tab);
    ASSERT_TRUE(buttons[last + 1]->hasFocus());
    EXPECT_GT(scrolled(), 0);
    // This name hides the inView() helper for the rest of the test. The viewport's rectangle is in
    // its own coordinates and stays the same when the page scrolls, so it serves both checks.
    const QRect inView = page->viewport()->rect();
    EXPECT_TRUE(inView.contains(QRect(buttons[last + 1]->mapTo(page->viewport(), QPoint(0, 0)), buttons[last + 1]->size())));

    // Moves the view to the far end while the focus stays put, so that Shift+Tab has to bring its
    // control back from above.
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    QTest::keyClick(buttons[last + 1], Qt::Key_Backtab);
    ASSERT_TRUE(buttons[last]->hasFocus());
    EXPECT_TRUE(inView.contains(QRect(buttons[last]->mapTo(page->viewport(), QPoint(0, 0)), buttons[last]->size())));
}

TEST_F(FocusPlaceTest, ASheetsControlThatIsDisabledHandsTheFocusOnWithinTheSheet) {
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QDialog sheet(&window());
    auto* content = new QWidget;
    (new QVBoxLayout(&sheet))->addWidget(content);
    auto* column = new QVBoxLayout(content);
    auto* clear = new QPushButton(QStringLiteral("Clear"));
    auto* remove = new QPushButton(QStringLiteral("Remove"));
    column->addWidget(clear);
    column->addWidget(remove);
    QObject::connect(clear, &QPushButton::clicked, clear, [clear] { clear->setEnabled(false); });
    // Unlike exec(), open() returns at once, so the test can go on and drive the sheet itself.
    sheet.open();
    ASSERT_TRUE(QTest::qWaitFor([&sheet] { return QApplication::activeWindow() == &sheet; }));

    QTest::mouseClick(clear, Qt::LeftButton);
    // Handed on within the sheet, to the next control, with no ring.
    EXPECT_EQ(QApplication::focusWidget(), remove);
    EXPECT_EQ(Kestrin::focusRingTarget(), nullptr);
}

}  // namespace
