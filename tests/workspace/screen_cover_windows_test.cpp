/*
 * Checks the black windows that cover the screens, first on their own and then driven through
 * DeviceTools. A test shows the cover with a callback for Escape, inspects the windows it hands
 * out or sends keys to them, and then hides it or lets DeviceTools end it. The expected counts
 * rest on a platform with exactly two screens, and the Escape test also needs windows that can
 * become active.
 */
#include "workspace/screen_cover_windows.h"

#include "design/window_scheme.h"
#include "platform/power_assertion.h"
#include "services/device_tools.h"
#include "tests/design/design_test_support.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QShortcut>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Records the key presses that reach the object it watches.
class KeySpy : public QObject {
public:
    QList<int> keys;

protected:
    // Returns the base class's false, so a key is noted and still goes on to the watched window.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) keys.append(static_cast<QKeyEvent*>(event)->key());
        return QObject::eventFilter(watched, event);
    }
};

TEST(ScreenCoverWindows, CoversEveryScreenWithAFramelessBlackWindowInFront) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2) << "the test runs on two offscreen screens";

    ScreenCoverWindows cover;
    EXPECT_EQ(cover.show([] {}), 2);
    const QList<QWidget*> windows = cover.windows();
    ASSERT_EQ(windows.size(), 2);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        QWidget* window = windows[i];
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->isWindow());
        EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(window->screen(), screens[i]);
        EXPECT_EQ(window->geometry(), screens[i]->geometry());
        const QImage picture = window->grab().toImage();
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(Qt::black));
    }

    // No event loop runs before the check, so a null pointer shows that hide() destroys the window
    // itself rather than leaving it hidden or to deleteLater().
    QPointer<QWidget> first = windows[0];
    cover.hide();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(cover.windows().isEmpty());
    cover.hide();  // again: nothing to do
}

TEST(ScreenCoverWindows, StaysBlackUnderTheDesignsStyleInEitherScheme) {
    // The style gives every window the canvas of its scheme; the cover keeps black.
    designtest::prepareDesign();
    for (const Kestrin::Scheme scheme : {Kestrin::Scheme::light, Kestrin::Scheme::dark}) {
        designtest::setDesktop(scheme);
        ScreenCoverWindows cover;
        ASSERT_EQ(cover.show([] {}), 2);
        for (QWidget* window : cover.windows()) {
            // If the scheme had not reached the window, the black pixels below would prove nothing
            // about the style.
            ASSERT_EQ(Kestrin::schemeOf(window), scheme);
            const QImage picture = window->grab().toImage();
            for (const QPoint at : {QPoint(picture.width() / 2, picture.height() / 2), QPoint(0, 0),
                                    QPoint(picture.width() - 1, picture.height() - 1)})
                EXPECT_EQ(picture.pixelColor(at), QColor(Qt::black)) << at.x() << "," << at.y();
        }
    }
    designtest::setDesktop(Kestrin::Scheme::light);
}

TEST(ScreenCoverWindows, EscapeIsSwallowedAndReportedOtherKeysPassOn) {
    QWidget other;
    int shortcutFired = 0;
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), &other);
    // With this context the shortcut fires from any window of the program, so an Escape typed on
    // the cover would fire it too if the cover let the key through.
    shortcut->setContext(Qt::ApplicationShortcut);
    QObject::connect(shortcut, &QShortcut::activated, [&shortcutFired] { ++shortcutFired; });
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(&other, Qt::Key_Escape);
    ASSERT_EQ(shortcutFired, 1) << "without the cover, Escape reaches the shortcut";

    ScreenCoverWindows cover;
    int escapes = 0;
    ASSERT_EQ(cover.show([&escapes] { ++escapes; }), 2);
    QWidget* window = cover.windows().constFirst();
    KeySpy spy;
    // Filters on the application run before those on the window, so an empty list after Escape
    // means the key was stopped before it got to the window's own filters.
    window->installEventFilter(&spy);

    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(shortcutFired, 1) << "Escape reaches no other view";
    EXPECT_TRUE(spy.keys.isEmpty());

    QTest::keyClick(window, Qt::Key_A);
    QTest::keyClick(&other, Qt::Key_Space);
    EXPECT_EQ(spy.keys, QList<int>{Qt::Key_A});
    EXPECT_EQ(escapes, 1);

    cover.hide();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(&other, Qt::Key_Escape);
    EXPECT_EQ(escapes, 1) << "the watch ends with the cover";
    EXPECT_EQ(shortcutFired, 2) << "and Escape works as before";
}

TEST(ScreenCoverWindows, DeviceToolsEndsWipeModeOnEscape) {
    auto owned = std::make_unique<ScreenCoverWindows>();
    // DeviceTools takes over the cover, so this plain pointer is good only while tools lives.
    ScreenCoverWindows* cover = owned.get();
    DeviceTools tools(std::move(owned));

    tools.coverScreen(30);
    ASSERT_TRUE(tools.screenCovered());
    ASSERT_EQ(cover->windows().size(), 2);
    QTest::keyClick(cover->windows().constFirst(), Qt::Key_Escape);
    EXPECT_TRUE(tools.screenCovered()) << "ended from the event loop, not inside the key event";
    // Hiding the cover destroys its windows at once, which would remove the receiver of a key
    // event still being delivered; the end therefore waits for this pass of the event loop.
    QCoreApplication::processEvents();
    EXPECT_FALSE(tools.screenCovered());
    EXPECT_TRUE(cover->windows().isEmpty());
}

}  // namespace
