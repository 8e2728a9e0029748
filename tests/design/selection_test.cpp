/*
 * Checks the selection mark and the button around it, both by reading pixels from a grabbed image
 * and by asking Qt's accessibility layer what it announces. Each test puts its widgets into a Host
 * with a chosen appearance before it looks at pixels, geometry, clicks or announcements. Expected
 * colours come from the Kestrin tokens rather than fixed values, so a changed token moves both
 * sides of the comparison. The accessibility tests share one helper that gathers a button's
 * announcement into a plain struct.
 */
#include "design/kestrin_tokens.h"
#include "design/selection_button.h"
#include "design/selection_mark.h"
#include "tests/design/design_test_support.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using designtest::contains;
using designtest::Host;
using designtest::near;
using designtest::over;
using designtest::pixel;
using Kestrin::Scheme;

class Selection : public ::testing::Test {
protected:
    void SetUp() override { designtest::prepareDesign(); }
};

TEST_F(Selection, TheFourMarksInBothSchemes) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        const Scheme s = *preferredScheme(appearance);
        struct Case {
            SelectionState state;
            QColor fill;
            QColor border;
        };
        // Unavailable has the unchecked fill, but its border is the copy colour at 45 percent over
        // the surface. That blend is worked out here because the grabbed image holds only the
        // final opaque colour.
        const Case cases[] = {
            {SelectionState::unchecked, Kestrin::surface(s), Kestrin::copy(s)},
            {SelectionState::mixed, Kestrin::blue(), Kestrin::blue()},
            {SelectionState::checked, Kestrin::blue(), Kestrin::blue()},
            {SelectionState::unavailable, Kestrin::surface(s), over(Kestrin::copy(s), 0.45, Kestrin::surface(s))},
        };
        for (const Case& c : cases) {
            auto* mark = new SelectionMark(c.state);
            Host host(appearance, mark);
            ASSERT_EQ(mark->size(), QSize(16, 16));
            const QImage image = host.grab();
            const std::string what =
                std::to_string(static_cast<int>(c.state)) + " in " + rawValue(appearance).toStdString();
            // The four corners and two edge middles must all show the border, so a rounded corner
            // would fail here. The comparison allows a small difference, since blending can round
            // a channel either way.
            for (const QPoint point :
                 {QPoint(0, 0), QPoint(15, 0), QPoint(0, 15), QPoint(15, 15), QPoint(8, 0), QPoint(0, 8)})
                EXPECT_TRUE(near(pixel(image, point.x(), point.y()), c.border)) << what;
            // Fill is compared exactly. Point 14 is the last one before the border at 15, so a
            // border two points wide would fail there.
            EXPECT_EQ(pixel(image, 2, 2), c.fill) << what;
            EXPECT_EQ(pixel(image, 14, 14), c.fill) << what << ": the border stays inside the square";

            // Covers points 4 to 11 both ways, well clear of the border, which for an unchecked
            // mark has the very colour being searched for.
            const QRect centre(4, 4, 8, 8);
            switch (c.state) {
            case SelectionState::unchecked:
                EXPECT_FALSE(contains(image, centre, Kestrin::copy(s))) << what;
                EXPECT_EQ(pixel(image, 8, 8), c.fill) << what;
                break;
            // The bar fills at least rows 7 and 8, the two middle rows of 16, and must be gone by
            // rows 5 and 11.
            case SelectionState::mixed:
                // A bar across the middle, nothing above or below it.
                EXPECT_EQ(pixel(image, 8, 7), QColor(Qt::white)) << what;
                EXPECT_EQ(pixel(image, 8, 8), QColor(Qt::white)) << what;
                EXPECT_EQ(pixel(image, 8, 5), Kestrin::blue()) << what;
                EXPECT_EQ(pixel(image, 8, 11), Kestrin::blue()) << what;
                break;
            case SelectionState::checked:
                EXPECT_TRUE(contains(image, centre, Qt::white)) << what;
                EXPECT_EQ(pixel(image, 5, 5), Kestrin::blue()) << what << ": a check, not a filled box";
                break;
            // A centred 4 point square in 16 starts at (16 - 4) / 2 = 6 and ends at 9, so 5 and 10
            // are the first points outside it on the diagonal.
            case SelectionState::unavailable:
                EXPECT_EQ(pixel(image, 6, 6), Kestrin::copy(s)) << what;
                EXPECT_EQ(pixel(image, 9, 9), Kestrin::copy(s)) << what;
                EXPECT_EQ(pixel(image, 5, 5), c.fill) << what << ": the small square is 4 points";
                EXPECT_EQ(pixel(image, 10, 10), c.fill) << what << ": the small square is 4 points";
                break;
            }
        }
    }
}

// Blue and white do not depend on the scheme, so the two images must match pixel for pixel, with
// no tolerance.
TEST_F(Selection, ACheckedMarkLooksTheSameInBothSchemes) {
    auto* light = new SelectionMark(SelectionState::checked);
    auto* dark = new SelectionMark(SelectionState::checked);
    Host lightHost(Appearance::light, light);
    Host darkHost(Appearance::dark, dark);
    EXPECT_EQ(lightHost.grab(), darkHost.grab());
}

struct Announced {
    QString name;
    QString value;
    bool selected;
    bool enabled;
    bool invisibleMark;
};

// Reads what a screen reader would get from the button and from its content. When the button has
// no interface the result stays value-initialised, with empty strings and false flags, so the
// caller's name check fails instead of the test crashing on a null pointer.
Announced announce(SelectionButton* button) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
    Announced result{};
    if (!face) return result;
    result.name = face->text(QAccessible::Name);
    result.value = face->text(QAccessible::Value);
    result.selected = face->state().selected;
    result.enabled = !face->state().disabled;
    // Without an interface for the content, invisibleMark stays false and the test that expects it
    // fails.
    if (QAccessibleInterface* mark = QAccessible::queryAccessibleInterface(button->content()))
        result.invisibleMark = mark->state().invisible;
    return result;
}

TEST_F(Selection, ButtonsAnnounceTheirTitleStateAndTrait) {
    struct Case {
        std::optional<SelectionState> state;
        const char* value;
        bool selected;
        bool enabled;
    };
    // Mixed is announced by its value alone and does not count as selected. A button without a
    // state has an empty value yet stays enabled; only unavailable disables it.
    const Case cases[] = {
        {SelectionState::unchecked, "Unselected", false, true},
        {SelectionState::mixed, "Partly selected", false, true},
        {SelectionState::checked, "Selected", true, true},
        {SelectionState::unavailable, "Unavailable", false, false},
        {std::nullopt, "", false, true},
    };
    for (const Case& c : cases) {
        // The title is used as given, ampersand and all.
        const QString title = QStringLiteral("Caches & logs");
        // A button without a state still needs some content, so it gets an unchecked mark, which
        // must not leak into the announced value.
        auto* button = new SelectionButton(
            title, c.state, [] {}, new SelectionMark(c.state.value_or(SelectionState::unchecked)));
        Host host(Appearance::light, button);
        const Announced announced = announce(button);
        EXPECT_EQ(announced.name, title);
        EXPECT_EQ(announced.value, QLatin1String(c.value));
        EXPECT_EQ(announced.selected, c.selected) << c.value;
        EXPECT_EQ(announced.enabled, c.enabled) << c.value;
        EXPECT_EQ(button->isEnabled(), c.enabled) << c.value;
        EXPECT_TRUE(announced.invisibleMark) << "the mark is hidden from accessibility";
    }
}

TEST_F(Selection, TheWhole44PointSquareClicksAndUnavailableIgnoresClicks) {
    int clicks = 0;
    SelectionButton* button =
        SelectionButton::withMark(QStringLiteral("Logs"), SelectionState::mixed, [&] { ++clicks; });
    Host host(Appearance::light, button);
    EXPECT_EQ(button->size(), QSize(44, 44));
    // The 16 point mark is centred in the 44 point square: (44 - 16) / 2 = 14.
    EXPECT_EQ(button->content()->geometry(), QRect(14, 14, 16, 16));

    // Valid points run from 0 to 43, so 43 is the last row or column that must still react. The
    // clicks go to the window, not to the button, so Qt's own hit testing picks the receiver; (22,
    // 22) lies on the mark and must reach the button too.
    for (const QPoint point : {QPoint(1, 1), QPoint(43, 43), QPoint(22, 22), QPoint(43, 0)})
        QTest::mouseClick(host.window()->windowHandle(), Qt::LeftButton, {}, point);
    EXPECT_EQ(clicks, 4);

    // One call on the button has to update the mark, the click handling and the announcement
    // together.
    button->setState(SelectionState::unavailable);
    EXPECT_EQ(static_cast<SelectionMark*>(button->content())->state(), SelectionState::unavailable);
    QTest::mouseClick(host.window()->windowHandle(), Qt::LeftButton, {}, QPoint(22, 22));
    EXPECT_EQ(clicks, 4);
    EXPECT_EQ(announce(button).value, QStringLiteral("Unavailable"));

    // Leaving unavailable must bring clicks back, so the count goes from 4 to 5.
    button->setState(SelectionState::checked);
    QTest::mouseClick(host.window()->windowHandle(), Qt::LeftButton, {}, QPoint(22, 22));
    EXPECT_EQ(clicks, 5);
    EXPECT_TRUE(announce(button).selected);
}

TEST_F(Selection, LargerContentKeepsItsSize) {
    // At 120 by 50 the content exceeds 44 both ways, so the button takes the content's size and
    // leaves no margin around it.
    auto* face = new QWidget;
    face->setFixedSize(120, 50);
    auto* button = new SelectionButton(
        QStringLiteral("Row"), std::nullopt, [] {}, face);
    Host host(Appearance::light, button);
    EXPECT_EQ(button->size(), QSize(120, 50));
    EXPECT_EQ(face->geometry(), QRect(0, 0, 120, 50));
}

}  // namespace
