// A control whose action replaces the screen or the page it stands on
// hands the focus to the control that stands for it there: with the ring
// when a key pressed it, as Tab would have left it, and without after a
// click.

#include "app/app_views.h"
#include "design/focus_ring.h"
#include "tests/tools/shell_gallery/clean_review_scenes.h"
#include "tests/workspace/shell_test_support.h"
#include "workspace/page_area.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using shelltest::find;

// Each case needs a window that is really active, as Qt delivers Tab to the focus widget and
// reports one only in the active window.
class ScreenFocus : public shelltest::ShellTest {
protected:
    // Tab from the window's first control until `control` has the focus.
    bool tabTo(QWidget* control) {
        window().setFocus(Qt::TabFocusReason);
        // The cap of 500 steps turns a control that Tab can't reach into a failed check instead of
        // an endless round. The focus widget is asked for anew at each step, since the key before
        // has moved it.
        for (int step = 0; step < 500 && !control->hasFocus(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QApplication::processEvents();
        }
        // Focus alone is not enough: the ring must be on the control too, so that the press starts
        // from the state a keyboard user would see.
        return control->hasFocus() && Kestrin::focusRingTarget() == control;
    }
};

// The search is confined to one page's area because pages share object names:
// "softwareTab.Updates" is looked up both on Apps and on Packages.
QWidget* inArea(WorkspaceWindow& window, Page page, const QString& name) {
    return find<QWidget>(window.pageArea(page), name);
}

// Runs the table twice in one window: all five cases by key, then four by click.
TEST_F(ScreenFocus, TheControlThatTakesTheFocusShowsTheRingAfterAKeyAndNoneAfterAClick) {
    struct Case {
        const char* what;
        std::function<void(Workspace&)> arrange;
        // The control pressed, and the one that has the focus after.
        std::function<QWidget*(WorkspaceWindow&)> pressed;
        // Both controls are given as lookups, not pointers, because the action may replace the
        // widgets; this one runs only after the action has settled.
        std::function<QWidget*(WorkspaceWindow&)> focused;
        Qt::Key key;
    };
    // Leaves the review closed, with a report ready to open; cases that start inside the review
    // set reviewingClean themselves afterwards.
    const auto review = [](Workspace& ws) {
        ws.navigate(Page::clean);
        ws.cleanReport.set(CleanReviewScenes::fullReport());
    };
    const auto back = [](WorkspaceWindow& window) {
        return find<QWidget>(window.cleanReview(), QStringLiteral("backToClean"));
    };
    const auto reviewButton = [](WorkspaceWindow& window) {
        return inArea(window, Page::clean, QStringLiteral("Review"));
    };
    const auto scanAgain = [](WorkspaceWindow& window) -> QWidget* {
        return window.cleanReview() ? find<QWidget>(window.cleanReview(), QStringLiteral("scanAgain")) : nullptr;
    };
    const auto updatesTab = [](Page page) {
        return [page](WorkspaceWindow& window) { return inArea(window, page, QStringLiteral("softwareTab.Updates")); };
    };
    const Case cases[] = {
        {"Review … opens the review", review, reviewButton, back, Qt::Key_Space},
        {"Return through Review … opens it", review, reviewButton, back, Qt::Key_Return},
        {"‹ Clean closes it",
         [review](Workspace& ws) {
             review(ws);
             ws.reviewingClean.set(true);
         },
         back, reviewButton, Qt::Key_Space},
        {"the Updates tab of Apps", [](Workspace& ws) { ws.navigate(Page::apps); }, updatesTab(Page::apps),
         updatesTab(Page::packages), Qt::Key_Space},
        // The scan closes the review, which comes back once it ends.
        {"Scan again in the review",
         [review](Workspace& ws) {
             review(ws);
             ws.reviewingClean.set(true);
         },
         scanAgain, scanAgain, Qt::Key_Space},
    };
    window(appViews().pages);
    for (const bool keyboard : {true, false}) {
        for (const Case& c : cases) {
            // A click has no key, so the Return case would only repeat the Space case on the same
            // button.
            if (!keyboard && c.key != Qt::Key_Space) continue;
            SCOPED_TRACE(std::string(c.what) + (keyboard ? ", from the keyboard" : ", by a click"));
            Workspace& ws = workspace();
            // The workspace is shared by the cases, and the first one leaves the review open;
            // without this reset the second would not start from the closed review.
            ws.reviewingClean.set(false);
            ws.navigate(Page::overview);
            window().activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
            c.arrange(ws);
            ASSERT_TRUE(waitUntilIdle());
            QApplication::processEvents();
            QWidget* pressed = c.pressed(window());
            ASSERT_NE(pressed, nullptr);

            if (keyboard) {
                ASSERT_TRUE(tabTo(pressed));
                QTest::keyClick(pressed, c.key);
            } else {
                QTest::mouseClick(pressed, Qt::LeftButton);
            }
            // Scan again is judged only once its scan has ended, as the review holding the
            // expected button is closed until then.
            ASSERT_TRUE(QTest::qWaitFor([&ws] { return !ws.cleanScanning(); }, 30000));
            QApplication::processEvents();
            QWidget* focused = c.focused(window());
            ASSERT_NE(focused, nullptr);
            if (keyboard) {
                EXPECT_EQ(QApplication::focusWidget(), focused);
                EXPECT_EQ(Kestrin::focusRingTarget(), focused);
            } else {
                // After a click the expected control must exist and no ring may show; which widget
                // holds the focus is not compared.
                EXPECT_EQ(Kestrin::focusRingTarget(), nullptr);
            }
        }
    }
}

}  // namespace
