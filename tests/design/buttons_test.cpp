/*
 * Paints real push buttons and checks them pixel by pixel, then checks their size, focus ring and
 * role. makeButton styles a button and puts it in a state, a Host shows it under a chosen
 * appearance, Host::grab turns it into an image, and expectLook samples that image against a Look.
 * The table of cases computes its colours per scheme, so one row covers light and dark. The focus
 * tests wait for an active window first, since keyboard focus depends on it.
 */
#include "design/button_styles.h"
#include "design/focus_ring.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"
#include "tests/design/design_test_support.h"

#include <QFontMetricsF>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using designtest::contains;
using designtest::Host;
using designtest::near;
using designtest::over;
using designtest::pixel;
using Kestrin::ButtonLook;
using Kestrin::Scheme;

// The button comes back without a parent, so the caller settles who owns it: the tests here pass
// it to a Host or a layout, or hold it in a unique_ptr.
QPushButton* makeButton(ButtonLook look, ButtonRole role, bool enabled, bool pressed,
                        const QString& text = QStringLiteral("Scan your Mac")) {
    auto* button = new QPushButton(text);
    if (look == ButtonLook::action)
        KestrinActionStyle::apply(button);
    else
        KestrinOutlineStyle::apply(button);
    Kestrin::setButtonRole(button, role);
    button->setEnabled(enabled);
    // This has to follow setEnabled: Qt clears the down state when a button is disabled, so the
    // other order would lose the disabled pressed cases. Setting it by hand also shows the pressed
    // look without a mouse event.
    button->setDown(pressed);
    return button;
}

// Colours as they end up on screen, already blended, because they are compared with grabbed
// pixels.
struct Look {
    QColor background;
    QColor border;  // equal to the background where there is none
    QColor label;
};

struct Case {
    const char* name;
    ButtonLook look;
    bool destructive;
    bool enabled;
    bool pressed;
    Look (*expected)(Scheme);
};

// Pressing an outline button changes its fill from surface to raised and leaves the label alone.
// Disabling wins over the destructive role: border and label fall back to rule and copy.
const Case kCases[] = {
    {"outline", ButtonLook::outline, false, true, false,
     [](Scheme s) {
         return Look{Kestrin::surface(s), Kestrin::rule(s), Kestrin::text(s)};
     }},
    {"outline pressed", ButtonLook::outline, false, true, true,
     [](Scheme s) {
         return Look{Kestrin::raised(s), Kestrin::rule(s), Kestrin::text(s)};
     }},
    {"outline disabled", ButtonLook::outline, false, false, false,
     [](Scheme s) {
         return Look{Kestrin::surface(s), Kestrin::rule(s), Kestrin::copy(s)};
     }},
    {"outline disabled pressed", ButtonLook::outline, false, false, true,
     [](Scheme s) {
         return Look{Kestrin::raised(s), Kestrin::rule(s), Kestrin::copy(s)};
     }},
    {"outline destructive", ButtonLook::outline, true, true, false,
     [](Scheme s) {
         // The border is the danger colour at 0.7 over the button's own fill, so the pressed row
         // below blends it over raised instead.
         return Look{Kestrin::surface(s), over(Kestrin::danger(s), 0.7, Kestrin::surface(s)), Kestrin::danger(s)};
     }},
    {"outline destructive pressed", ButtonLook::outline, true, true, true,
     [](Scheme s) {
         return Look{Kestrin::raised(s), over(Kestrin::danger(s), 0.7, Kestrin::raised(s)), Kestrin::danger(s)};
     }},
    {"outline destructive disabled", ButtonLook::outline, true, false, false,
     [](Scheme s) {
         return Look{Kestrin::surface(s), Kestrin::rule(s), Kestrin::copy(s)};
     }},
    {"outline destructive disabled pressed", ButtonLook::outline, true, false, true,
     [](Scheme s) {
         return Look{Kestrin::raised(s), Kestrin::rule(s), Kestrin::copy(s)};
     }},
    {"action", ButtonLook::action, false, true, false,
     [](Scheme) {
         return Look{Kestrin::orange(), Kestrin::orange(), Kestrin::ink()};
     }},
    {"action pressed", ButtonLook::action, false, true, true,
     [](Scheme s) {
         // The pressed fill lets the canvas show through, so it depends on the scheme, while the
         // unpressed fill does not.
         const QColor fill = over(Kestrin::orange(), 0.82, Kestrin::canvas(s));
         return Look{fill, fill, Kestrin::ink()};
     }},
    {"action destructive", ButtonLook::action, true, true, false,
     [](Scheme) {
         return Look{Kestrin::dangerFill(), Kestrin::dangerFill(), QColor(Qt::white)};
     }},
    {"action destructive pressed", ButtonLook::action, true, true, true,
     [](Scheme s) {
         const QColor fill = over(Kestrin::dangerFill(), 0.82, Kestrin::canvas(s));
         return Look{fill, fill, QColor(Qt::white)};
     }},
    {"action disabled", ButtonLook::action, false, false, false,
     [](Scheme s) {
         return Look{Kestrin::raised(s), Kestrin::raised(s), Kestrin::copy(s)};
     }},
    {"action destructive disabled pressed", ButtonLook::action, true, false, true,
     [](Scheme s) {
         return Look{Kestrin::raised(s), Kestrin::raised(s), Kestrin::copy(s)};
     }},
};

// The fill inside the border and left of the label, the four corners, the
// middle of each edge, and the label's own colour somewhere in its strokes.
void expectLook(const QImage& image, const Look& look, const std::string& what) {
    const int w = image.width();
    const int h = image.height();
    // Column 6 is clear of both the one-pixel border and the label, which starts 18 pixels in.
    EXPECT_TRUE(near(pixel(image, 6, h / 2), look.background)) << what << ": background";
    EXPECT_TRUE(near(pixel(image, 1, 1), look.background)) << what << ": the border is one pixel wide";
    EXPECT_TRUE(near(pixel(image, w - 2, h - 2), look.background)) << what << ": the border is one pixel wide";
    // The corner points also require square corners, since a rounded one would show what lies
    // behind the button.
    for (const QPoint point : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1), QPoint(w / 2, 0),
                               QPoint(w / 2, h - 1), QPoint(0, h / 2), QPoint(w - 1, h / 2)}) {
        EXPECT_TRUE(near(pixel(image, point.x(), point.y()), look.border))
            << what << ": border at " << point.x() << ',' << point.y() << " is "
            << qPrintable(pixel(image, point.x(), point.y()).name());
    }
    // The search area leaves out 18 pixels at each side and 8 above and below, so a border of the
    // label's colour cannot pass for the label. At a height of 38 it spans rows 8 to 29.
    EXPECT_TRUE(contains(image, QRect(18, 8, w - 36, h - 16), look.label)) << what << ": label";
}

class ButtonStyles : public ::testing::Test {
protected:
    void SetUp() override { designtest::prepareDesign(); }
};

TEST_F(ButtonStyles, FillsBordersAndLabelsInEveryStateAndScheme) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        const Scheme scheme = *preferredScheme(appearance);
        for (const Case& c : kCases) {
            QPushButton* button =
                makeButton(c.look, c.destructive ? ButtonRole::destructive : ButtonRole::none, c.enabled, c.pressed);
            Host host(appearance, button);
            expectLook(Host::grab(button), c.expected(scheme),
                       std::string(c.name) + " in " + rawValue(appearance).toStdString());
        }
    }
}

// QImage equality covers the size as well as the pixels, so both buttons must keep the same
// default text.
TEST_F(ButtonStyles, ACancelButtonLooksLikeOneWithNoRole) {
    for (const ButtonLook look : {ButtonLook::outline, ButtonLook::action}) {
        QPushButton* plain = makeButton(look, ButtonRole::none, true, false);
        QPushButton* cancel = makeButton(look, ButtonRole::cancel, true, false);
        Host plainHost(Appearance::dark, plain);
        Host cancelHost(Appearance::dark, cancel);
        EXPECT_EQ(Host::grab(plain), Host::grab(cancel));
    }
}

TEST_F(ButtonStyles, WidthIsTheLabelPlus36AndHeight38) {
    const QFontMetricsF metrics(KestrinButtonMetrics::font());
    struct Case {
        QString text;  // as shown
        QString set;   // as given to the button
    };
    const Case cases[] = {
        {QStringLiteral("OK"), QStringLiteral("OK")},
        {QStringLiteral("Scan your Mac"), QStringLiteral("Scan your Mac")},
        // An ampersand in a name is shown, not taken as a mnemonic marker.
        {QStringLiteral("Drag & Drop"), Kestrin::buttonText(QStringLiteral("Drag & Drop"))},
    };
    for (const Case& c : cases) {
        for (const ButtonLook look : {ButtonLook::outline, ButtonLook::action}) {
            QPushButton* button = makeButton(look, ButtonRole::none, true, false, c.set);
            auto* column = new QWidget;
            auto* layout = new QVBoxLayout(column);
            layout->setContentsMargins(0, 0, 0, 0);
            // Aligned left, the button keeps the width of its size hint; without that the layout
            // would stretch it towards the 400 of the host.
            layout->addWidget(button, 0, Qt::AlignLeft);
            Host host(Appearance::light, column, QSize(400, 120));
            // The advance can be fractional and is rounded up: 61.3 gives 62 and a width of 98,
            // with 18 on each side of the label. It is measured from the text as shown, because
            // the doubled ampersand given to the button would make it too wide.
            const int label = static_cast<int>(std::ceil(metrics.horizontalAdvance(c.text)));
            EXPECT_EQ(button->width(), label + 36) << qPrintable(c.text);
            EXPECT_EQ(button->height(), 38) << qPrintable(c.text);
        }
    }
    // Fusion would make a short button at least 80 wide.
    const std::unique_ptr<QPushButton> shortButton(
        makeButton(ButtonLook::outline, ButtonRole::none, true, false, QStringLiteral("OK")));
    EXPECT_LT(shortButton->sizeHint().width(), 80);
    // The text is taken as literal, so each ampersand doubles: the pair becomes four and the
    // single one two. Passing text through buttonText twice would therefore show extra ampersands.
    EXPECT_EQ(Kestrin::buttonText(QStringLiteral("A && B & C")), QStringLiteral("A &&&& B && C"));
}

TEST_F(ButtonStyles, NoFocusRingNoDefaultFrameAndNoHover) {
    QPushButton* plain = makeButton(ButtonLook::outline, ButtonRole::none, true, false);
    Host plainHost(Appearance::light, plain);
    const QImage expected = Host::grab(plain);

    QPushButton* busy = makeButton(ButtonLook::outline, ButtonRole::none, true, false);
    Host host(Appearance::light, busy);
    busy->setDefault(true);
    host.window()->activateWindow();
    // Without an active window the button would not get the focus, and the hasFocus check below
    // would fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.window()));
    // Focus by Tab is what brings up the ring in the next test. The ring lies outside the button,
    // so a grab of the button alone must still match the plain one.
    busy->setFocus(Qt::TabFocusReason);
    QTest::mouseMove(busy, QPoint(10, 10));
    ASSERT_TRUE(busy->hasFocus());
    EXPECT_EQ(Host::grab(busy), expected);
}

TEST_F(ButtonStyles, AControlTheKeyboardFocusedShowsARingUntilAClick) {
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    QPushButton* first = makeButton(ButtonLook::outline, ButtonRole::none, true, false);
    QPushButton* second = makeButton(ButtonLook::outline, ButtonRole::none, true, false);
    column->addWidget(first);
    column->addWidget(second);
    Host host(Appearance::dark, holder, QSize(200, 120));
    host.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.window()));
    // In the dark scheme a white line outside a dark one, around the button.
    const auto ringed = [&](QPushButton* button) {
        // The whole window is grabbed because the ring lies outside the button's own rectangle.
        const QImage image = host.grab();
        const QRect at(button->mapTo(host.window(), QPoint(0, 0)), button->size());
        // For a button whose left edge is at 11, white is expected at column 7 and ink at column
        // 9; above the button, white is expected three rows up.
        return pixel(image, at.left() - 4, at.center().y()) == QColor(Qt::white) &&
               pixel(image, at.center().x(), at.top() - 3) == QColor(Qt::white) &&
               pixel(image, at.left() - 2, at.center().y()) == Kestrin::ink();
    };

    // A click focuses the first button: no ring.
    QTest::mouseClick(first, Qt::LeftButton);
    ASSERT_TRUE(first->hasFocus());
    EXPECT_EQ(Kestrin::focusRingTarget(), nullptr);
    EXPECT_FALSE(ringed(first));

    // Tab moves on: the second shows the ring.
    QTest::keyClick(host.window(), Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());
    EXPECT_EQ(Kestrin::focusRingTarget(), second);
    EXPECT_TRUE(ringed(second));
    EXPECT_FALSE(ringed(first));

    // A click anywhere takes it away, even on the focused control itself.
    QTest::mouseClick(second, Qt::LeftButton);
    // The click ends the ring but leaves the focus where it was.
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(Kestrin::focusRingTarget(), nullptr);
    EXPECT_FALSE(ringed(second));
}

TEST_F(ButtonStyles, AnAlertsDestructiveButtonIsDrawnDestructive) {
    auto* owner = new QWidget;
    Host host(Appearance::dark, owner, QSize(100, 100));
    // Declared after the host so that it is destroyed first. As a child of the host's window it
    // would otherwise be deleted by its parent although it lives on the stack.
    QMessageBox alert(host.window());
    QAbstractButton* remove = alert.addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    QAbstractButton* cancel = alert.addButton(QMessageBox::Cancel);
    alert.show();
    // The alert lays out its buttons when it is shown, so their height and image are read after
    // that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));

    // The test sets no Kestrin role or style itself; both have to follow from the role each button
    // has in the alert.
    EXPECT_EQ(Kestrin::buttonRole(remove), ButtonRole::destructive);
    EXPECT_EQ(Kestrin::buttonRole(cancel), ButtonRole::cancel);
    const QImage image = Host::grab(remove);
    EXPECT_EQ(remove->height(), 38);
    expectLook(
        image,
        Look{Kestrin::surface(Scheme::dark), over(Kestrin::danger(Scheme::dark), 0.7, Kestrin::surface(Scheme::dark)),
             Kestrin::danger(Scheme::dark)},
        "alert's destructive button");
    expectLook(Host::grab(cancel),
               Look{Kestrin::surface(Scheme::dark), Kestrin::rule(Scheme::dark), Kestrin::text(Scheme::dark)},
               "alert's cancel button");
}

}  // namespace
