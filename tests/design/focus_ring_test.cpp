/*
 * Drives real focus changes with Tab, Space, Escape and the mouse, then checks which control
 * carries the focus ring and how the ring looks in a grab. Kestrin::focusRingTarget() answers the
 * first question; pixel samples and contrast ratios answer the second. The tests lean on window
 * activation: a host must be active before keys are sent, and after a dialog closes it must be
 * active again before the ring is looked for. Small widgets defined here supply plain backgrounds
 * and text that touches its control's edges, the hard cases for a ring.
 */
#include "design/button_styles.h"
#include "design/focus_ring.h"
#include "design/kestrin_eyebrow.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_tokens.h"
#include "design/selection_button.h"
#include "design/selection_mark.h"
#include "design/window_scheme.h"
#include "tests/design/design_test_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace {

using designtest::Host;
using designtest::pixel;
using Kestrin::ButtonLook;
using Kestrin::Scheme;

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted by how
// bright it looks. Black gives 0, white gives 1, and a mid grey of 128 gives only about 0.22,
// which is why channel values cannot be averaged directly.
double luminance(const QColor& colour) {
    const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// The order of the arguments does not matter, since the lighter colour always goes on top. Equal
// colours give 1; black against white gives 1.05 / 0.05 = 21, the largest ratio.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A holder filled with one colour, as the stage is with its blue.
class Fill : public QWidget {
public:
    // Takes a function and not a colour, because the holder is built before a Host gives it an
    // appearance.
    explicit Fill(std::function<QColor(Scheme)> colour) : colour_(std::move(colour)) {}

protected:
    // The scheme is looked up at each paint, so the fill follows the window the widget is in at
    // that moment.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_(Kestrin::schemeOf(this))); }

private:
    std::function<QColor(Scheme)> colour_;
};

// A button that draws its text flush with its padding, as the bar's name,
// the back button and a sidebar row's title do: with no padding its letters
// touch its edges.
class TextButton : public QAbstractButton {
public:
    TextButton(const QString& text, QMargins padding) : padding_(padding) {
        setText(text);
        // The font is set here because sizeHint() measures with it; the hint fits the letters only
        // while both use the same one.
        setFont(Kestrin::font(Kestrin::Family::geist, 13, QFont::DemiBold));
        setFocusPolicy(Qt::StrongFocus);
    }

    QSize sizeHint() const override {
        // With empty margins the hint is exactly the text's advance and line height, which leaves
        // the ring no spare space inside the control.
        const QFontMetrics metrics(font());
        return QSize(metrics.horizontalAdvance(text()), metrics.height()).grownBy(padding_);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(Kestrin::text(Kestrin::schemeOf(this)));
        painter.drawText(rect().marginsRemoved(padding_), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    QMargins padding_;
};

// A list whose rows touch each other and the list's edges.
QScrollArea* flushList(const std::function<QWidget*(int)>& row) {
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    // Resizing the content with the viewport stretches the rows to the list's full width, so that
    // their ends lie against its edges.
    area->setWidgetResizable(true);
    // The list is not a Tab stop by itself, so Tab goes to the controls in its rows. A caller that
    // wants the list to take the focus sets the policy again.
    area->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The rows are made during this call and not later, which lets callers pass lambdas that
    // capture their local variables by reference.
    for (int i = 0; i < 3; ++i) rows->addWidget(row(i));
    // The stretch takes the height left over, so the rows stay at the top and keep touching each
    // other.
    rows->addStretch(1);
    area->setWidget(content);
    return area;
}

class FocusRing : public ::testing::Test {
protected:
    void SetUp() override { designtest::prepareDesign(); }

    // Tab from a first control to `second` in the active window of `host`.
    static void tabTo(Host& host, QWidget* first, QWidget* second) {
        // Keyboard focus belongs to the active window; without activation neither hasFocus() nor
        // the ring could be relied on.
        host.window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.window()));
        // `first` gets the focus for a reason other than the keyboard, so that the Tab press is
        // what brings up the ring.
        first->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(first, Qt::Key_Tab);
        // A fatal assertion leaves only this helper, not the test that called it, so the calling
        // test still runs its next lines after a failure here.
        ASSERT_TRUE(second->hasFocus());
    }
};

// Runs each of the three button looks on each of the three backgrounds in both appearances, 18
// combinations. In each the ring has to be visible from two sides: against the button it surrounds
// and against the ground around it.
TEST_F(FocusRing, TheRingStandsOutFromTheControlAndWhatLiesAroundIt) {
    struct Control {
        const char* name;
        ButtonLook look;
        ButtonRole role;
    };
    const Control controls[] = {
        {"outline button", ButtonLook::outline, ButtonRole::none},
        {"orange action button", ButtonLook::action, ButtonRole::none},
        {"red destructive button", ButtonLook::action, ButtonRole::destructive},
    };
    struct Around {
        const char* name;
        std::function<QColor(Scheme)> colour;
    };
    const Around grounds[] = {
        {"the canvas", Kestrin::canvas},
        {"a panel", Kestrin::surface},
        {"the stage", [](Scheme) { return Kestrin::blue(); }},
    };
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        for (const Control& control : controls) {
            for (const Around& around : grounds) {
                SCOPED_TRACE(rawValue(appearance).toStdString() + ", " + control.name + " on " + around.name);
                auto* holder = new Fill(around.colour);
                auto* column = new QVBoxLayout(holder);
                // The margin of 12 leaves room for the ring and for a sample of bare ground 7
                // pixels to the left of the button.
                column->setContentsMargins(12, 12, 12, 12);
                auto* first = new QPushButton(QStringLiteral("First"));
                auto* second = new QPushButton(QStringLiteral("Choose tasks"));
                for (QPushButton* button : {first, second}) {
                    if (control.look == ButtonLook::action)
                        KestrinActionStyle::apply(button);
                    else
                        KestrinOutlineStyle::apply(button);
                    Kestrin::setButtonRole(button, control.role);
                    // Left alignment keeps a button at its natural width, so ground remains around
                    // it.
                    column->addWidget(button, 0, Qt::AlignLeft);
                }
                Host host(appearance, holder, QSize(240, 120));
                tabTo(host, first, second);
                // Stops here if the ring is elsewhere, since the samples below would then read
                // plain background.
                ASSERT_EQ(Kestrin::focusRingTarget(), second);

                const QImage image = host.grab();
                // The grab covers the window, so the button's corner is needed in window
                // coordinates.
                const QPoint at = second->mapTo(host.window(), QPoint(0, 0));
                const int middle = at.y() + second->height() / 2;
                // Around the button: its outer line 4 pixels out, its inner
                // line against the button's edge.
                const QColor outer = pixel(image, at.x() - 4, middle);
                const QColor inner = pixel(image, at.x() - 2, middle);
                // Close to the top left corner the sample meets the button's fill and keeps clear
                // of its label.
                const QColor fill = pixel(image, at.x() + 2, at.y() + 2);
                const QColor ground = pixel(image, at.x() - 7, middle);
                // Shows that the sample really is ground: the ring must not reach 7 pixels out.
                EXPECT_EQ(ground, around.colour(*preferredScheme(appearance)));
                // One tone of the ring stands out from each side of it.
                EXPECT_GE(std::max(contrast(outer, fill), contrast(inner, fill)), 3.0)
                    << outer.name().toStdString() << " " << inner.name().toStdString() << " on "
                    << fill.name().toStdString();
                // The same demand towards the outside; the tone that passes here may be the other
                // one.
                EXPECT_GE(std::max(contrast(outer, ground), contrast(inner, ground)), 3.0)
                    << outer.name().toStdString() << " " << inner.name().toStdString() << " in "
                    << ground.name().toStdString();
            }
        }
    }
}

// Compares a grab taken just before Tab with one taken just after, so the pixels that differ show
// where the ring was drawn. Letters and marks are recognised by their colour before the change: a
// changed pixel that was not a plain fill or rule counts as covered.
TEST_F(FocusRing, TheRingCoversNoLetterOrMarkAndStaysWholeAtAnEdge) {
    struct Case {
        const char* name;
        // Lays out the case in `holder` and gives the control Tab reaches.
        std::function<QWidget*(QVBoxLayout* holder)> make;
    };
    const Case cases[] = {
        {"a name without padding in a bar, beside the next control",
         [](QVBoxLayout* holder) -> QWidget* {
             auto* bar = new QHBoxLayout;
             bar->setSpacing(16);
             // Empty margins put the first letter against the control's left edge and the last
             // against its right, where a ring drawn inward would run over them.
             auto* name = new TextButton(QStringLiteral("Velmoret"), {});
             bar->addWidget(name);
             bar->addWidget(new TextButton(QStringLiteral("CLEAN"), {}));
             bar->addStretch(1);
             holder->addLayout(bar);
             return name;
         }},
        {"a sidebar row's title in a list that touches the edges, its check box beside it",
         [](QVBoxLayout* holder) -> QWidget* {
             // Filled in while flushList() makes the rows, so it is set by the time the list is
             // added and the lambda returns.
             QWidget* focused = nullptr;
             holder->addWidget(flushList([&focused](int i) {
                 auto* row = new QWidget;
                 auto* line = new QHBoxLayout(row);
                 line->setContentsMargins(4, 0, 0, 0);
                 line->setSpacing(4);
                 line->addWidget(SelectionButton::withMark(QStringLiteral("Select"), SelectionState::checked, [] {}));
                 // No left padding and a gap of 4 put the title's letters close to the check mark,
                 // so the ring's left side has to pass between the two without touching either.
                 auto* title = new TextButton(QStringLiteral("App caches"), QMargins(0, 12, 16, 12));
                 line->addWidget(title, 1);
                 // The first row is the one that touches the list's top edge, so the ring has no
                 // room above it either.
                 if (i == 0) focused = title;
                 return row;
             }));
             return focused;
         }},
        {"a review row whose check box is the whole row, in a list that touches the edges",
         [](QVBoxLayout* holder) -> QWidget* {
             QWidget* focused = nullptr;
             holder->addWidget(flushList([&focused](int i) {
                 auto* row = new QWidget;
                 auto* line = new QHBoxLayout(row);
                 line->setContentsMargins(16, 0, 16, 0);
                 // The mark and the name are laid out in one widget that is handed to the button
                 // below, so the focused control spans both and the ring must go round them
                 // together.
                 auto* face = new QWidget;
                 auto* inFace = new QHBoxLayout(face);
                 inFace->setContentsMargins(0, 6, 0, 6);
                 inFace->setSpacing(0);
                 auto* column = new QWidget;
                 // The mark sits in the middle of a column as wide as a selection button's minimum
                 // side, which leaves space between the mark and the control's left edge.
                 column->setFixedWidth(SelectionButton::minimumSide);
                 auto* centred = new QHBoxLayout(column);
                 centred->setContentsMargins(0, 0, 0, 0);
                 centred->addWidget(new SelectionMark(SelectionState::unchecked), 0, Qt::AlignCenter);
                 inFace->addWidget(column);
                 inFace->addWidget(new TextButton(QStringLiteral("pkg-1.deb"), {}), 1);
                 auto* box =
                     new SelectionButton(QStringLiteral("Select pkg-1.deb"), SelectionState::unchecked, [] {}, face);
                 line->addWidget(box, 1);
                 // Here the focused control is the whole box and not the name inside it.
                 if (i == 0) focused = box;
                 return row;
             }));
             return focused;
         }},
        {"a list that is a Tab stop under its eyebrow",
         [](QVBoxLayout* holder) -> QWidget* {
             holder->addWidget(new KestrinEyebrow(QStringLiteral("What it covers")));
             // The rows read 01, 02 and 03 App caches; without padding their letters begin at the
             // list's own left edge.
             QScrollArea* list =
                 flushList([](int i) { return new TextButton(QStringLiteral("0%1 App caches").arg(i + 1), {}); });
             // Undoes the NoFocus that flushList() sets, so that Tab stops at the list as a whole.
             list->setFocusPolicy(Qt::StrongFocus);
             holder->addWidget(list);
             return list;
         }},
    };
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        const Scheme scheme = *preferredScheme(appearance);
        // What the ring may lie over: plain fills and rules, never a letter
        // or a mark.
        const QList<QColor> plain = {Kestrin::canvas(scheme), Kestrin::surface(scheme), Kestrin::raised(scheme),
                                     Kestrin::rule(scheme)};
        for (const Case& c : cases) {
            SCOPED_TRACE(rawValue(appearance).toStdString() + ", " + c.name);
            auto* holder = new QWidget;
            auto* column = new QVBoxLayout(holder);
            // Without spacing the control lies directly against its neighbours, where a ring drawn
            // outside it would meet their text.
            column->setSpacing(0);
            auto* first = new QPushButton(QStringLiteral("First"));
            column->addWidget(first, 0, Qt::AlignLeft);
            QWidget* control = c.make(column);
            Host host(appearance, holder, QSize(320, 260));
            host.window()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(host.window()));
            // From the Tab stop before it, focused without a ring.
            QWidget* before = control->previousInFocusChain();
            while (!(before->focusPolicy() & Qt::TabFocus)) before = before->previousInFocusChain();
            // The focus chain also holds widgets that Tab passes over, so the loop above walks
            // back until it finds one that accepts Tab. Starting from there makes a single Tab
            // press land on the control.
            before->setFocus(Qt::OtherFocusReason);
            // Taken after the focus has moved to the earlier stop, so that the only focus change
            // between the two pictures is the Tab press.
            const QImage without = host.grab();
            QTest::keyClick(before, Qt::Key_Tab);
            ASSERT_TRUE(control->hasFocus());
            ASSERT_EQ(Kestrin::focusRingTarget(), control);
            const QImage with = host.grab();

            const designtest::MarkCover cover = designtest::markCover(without, with, plain);
            // A ring that was not drawn at all would cover nothing and pass the next check, so
            // some change is required first.
            EXPECT_GT(cover.changed, 0);
            EXPECT_EQ(cover.covered, 0) << "pixels of letters or marks under the ring";

            // Whole: both lines on each side, each standing out from what lies
            // beside it, also where an edge leaves it no room outside.
            const QWidget* ring = host.window()->findChild<QWidget*>(QStringLiteral("focusRing"));
            // The ring is a widget in the window's tree and is found by its object name; the
            // lookup fails if that name changes.
            ASSERT_NE(ring, nullptr);
            // Mapped to the window because the ring may lie deeper in the tree, while the grab
            // uses the window's coordinates.
            const QRect at(ring->mapTo(host.window(), QPoint(0, 0)), ring->size());
            // On dark the outer line is white and the inner one ink; on light the two change
            // places.
            const QColor outerTone = scheme == Scheme::dark ? QColor(Qt::white) : Kestrin::ink();
            const QColor innerTone = scheme == Scheme::dark ? Kestrin::ink() : QColor(Qt::white);
            const QPoint middle = at.center();
            // Each side: its outer line's pixel and the step inwards.
            const std::pair<QPoint, QPoint> sides[] = {
                {{at.left(), middle.y()}, {1, 0}},
                {{at.right(), middle.y()}, {-1, 0}},
                {{middle.x(), at.top()}, {0, 1}},
                {{middle.x(), at.bottom()}, {0, -1}},
            };
            // Counting inwards from the ring's outermost pixel, step 0 is the outer line, step 2
            // the inner line and step 4 the first pixel past both. With the left side at 10, the
            // samples are at 10, 12 and 14, and the one outside is at 9.
            for (const auto& [edge, in] : sides) {
                // A side pushed out of the window would be cut off, so a ring that is not wholly
                // inside fails here before any pixel is read.
                ASSERT_TRUE(with.rect().contains(edge));
                EXPECT_EQ(pixel(with, edge.x(), edge.y()), outerTone);
                EXPECT_EQ(pixel(with, edge.x() + 2 * in.x(), edge.y() + 2 * in.y()), innerTone);
                for (const QPoint& beside : {edge - in, edge + 4 * in}) {
                    // When the ring lies along the window's edge there is no pixel outside it to
                    // compare with, and reading one would leave the image.
                    if (!with.rect().contains(beside)) continue;
                    const QColor next = pixel(with, beside.x(), beside.y());
                    // As in the test above, one of the two tones is enough, but here on both sides
                    // of each of the four lines.
                    EXPECT_GE(std::max(contrast(outerTone, next), contrast(innerTone, next)), 3.0)
                        << next.name().toStdString();
                }
            }
        }
    }
}

// Goes through five kinds of Tab stop in both appearances. The same control is first reached with
// Tab and then clicked, so the two outcomes are compared on one widget and in one window.
TEST_F(FocusRing, EveryTabStopShowsTheRingFromTheKeyboardAndNoneAfterAClick) {
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
        bool inASheet;
    };
    const Case cases[] = {
        {"a button", [] { return new QPushButton(QStringLiteral("Run 19 tasks")); }, false},
        {"a combo box",
         [] {
             auto* combo = new QComboBox;
             combo->addItems({QStringLiteral("Light"), QStringLiteral("Dark")});
             return combo;
         },
         false},
        {"a scroll area",
         [] {
             auto* area = new QScrollArea;
             area->setWidget(new QWidget);
             // At 400 high the content cannot fit in the window of 160, so the area really has
             // something to scroll.
             area->widget()->setMinimumSize(100, 400);
             return area;
         },
         false},
        {"a text field", [] { return new QLineEdit; }, false},
        {"a button in a sheet", [] { return new QPushButton(QStringLiteral("Done")); }, true},
    };
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(rawValue(appearance).toStdString() + ", " + c.name);
            auto* holder = new QWidget;
            // Called while the holder is still empty, so the setting has to hold for controls that
            // are added to it later.
            if (c.inASheet) Kestrin::hideFocusRings(holder);
            auto* column = new QVBoxLayout(holder);
            auto* first = new QPushButton(QStringLiteral("First"));
            QWidget* stop = c.make();
            column->addWidget(first);
            column->addWidget(stop);
            Host host(appearance, holder, QSize(240, 160));

            tabTo(host, first, stop);
            // In the sheet the control has the focus, as tabTo() checks, but no ring is shown for
            // it.
            EXPECT_EQ(Kestrin::focusRingTarget(), c.inASheet ? nullptr : stop);
            // The control already has the focus from Tab. For a button this means the focus does
            // not move, and the press itself has to take the ring away.
            QTest::mouseClick(stop, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            EXPECT_EQ(Kestrin::focusRingTarget(), nullptr);
        }
    }
}

TEST_F(FocusRing, TabIntoAScrollAreaFromOutsideBringsTheControlIntoView) {
    // A hero's button above the list of what it covers, the list's link
    // below the fold.
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    auto* outside = new QPushButton(QStringLiteral("Scan your Mac"));
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    auto* spacer = new QWidget;
    // A spacer of 600 in a window of 200 puts the link well below what the area shows at first.
    spacer->setFixedHeight(600);
    auto* link = new QPushButton(QStringLiteral("Check AI tool storage"));
    rows->addWidget(spacer);
    rows->addWidget(link);
    area->setWidget(content);
    // Otherwise Tab would stop at the area before it reached the link.
    area->setFocusPolicy(Qt::NoFocus);
    column->addWidget(outside);
    column->addWidget(area);
    Host host(Appearance::light, holder, QSize(300, 200));

    tabTo(host, outside, link);
    // Measured against the viewport, so the rectangle reflects the scrolling that has taken place;
    // the link must be in view whole and not just with one edge.
    const QRect shown(link->mapTo(area->viewport(), QPoint(0, 0)), link->size());
    EXPECT_TRUE(area->viewport()->rect().contains(shown));
}

// A menu or a combo box's list opened from the keyboard holds the focus
// while it shows; once it closes, the control that opened it shows its ring
// again.
TEST_F(FocusRing, TheRingComesBackOnTheControlWhoseMenuClosed) {
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    auto* first = new QPushButton(QStringLiteral("First"));
    auto* actions = new QToolButton;
    // With an instant popup, pressing the button opens the menu directly, and so does Space.
    actions->setPopupMode(QToolButton::InstantPopup);
    actions->setFocusPolicy(Qt::StrongFocus);
    auto* menu = new QMenu(actions);
    menu->addAction(QStringLiteral("Always keep this"));
    actions->setMenu(menu);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Light"), QStringLiteral("Dark")});
    column->addWidget(first);
    column->addWidget(actions);
    column->addWidget(combo);
    Host host(Appearance::light, holder, QSize(240, 160));
    tabTo(host, first, actions);
    ASSERT_EQ(Kestrin::focusRingTarget(), actions);

    // Space opens the menu and waits in it until Escape closes it.
    bool shown = false;
    // Starts as the button and not as null, so the null expected below can only come from the
    // reading taken while the menu was open.
    QWidget* ringWhileShown = actions;
    // Queued before the key press, because the press does not return while the menu is open. The
    // menu runs its own event loop, and this timer fires inside it.
    QTimer::singleShot(0, menu, [&] {
        shown = QTest::qWaitForWindowExposed(menu);
        // Under X the menu takes the focus as it opens, as the window
        // system gives it the keyboard.
        menu->setFocus(Qt::PopupFocusReason);
        ringWhileShown = Kestrin::focusRingTarget();
        // Closing the menu ends its event loop; without this the key press below would never
        // return.
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    QTest::keyClick(actions, Qt::Key_Space);
    // Makes sure that the lambda ran and saw the menu, as the ring reading means nothing
    // otherwise.
    ASSERT_TRUE(shown);
    EXPECT_EQ(ringWhileShown, nullptr);
    ASSERT_TRUE(actions->hasFocus());
    EXPECT_EQ(Kestrin::focusRingTarget(), actions);

    // A combo box's list takes the focus from it while it is open.
    QTest::keyClick(actions, Qt::Key_Tab);
    ASSERT_TRUE(combo->hasFocus());
    // Unlike the menu, the combo box's list does not hold up the caller, so the test goes on in
    // sequence and needs no timer.
    QTest::keyClick(combo, Qt::Key_Space);
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    EXPECT_EQ(Kestrin::focusRingTarget(), nullptr);
    // The list opens on entry 0, so one step down and Return choose entry 1. The index checked
    // below shows that the keys reached the list.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    // The list may take a moment to close, and until then it could still hold the focus.
    ASSERT_TRUE(QTest::qWaitFor([list] { return !list->window()->isVisible(); }));
    ASSERT_EQ(combo->currentIndex(), 1);
    ASSERT_TRUE(combo->hasFocus());
    EXPECT_EQ(Kestrin::focusRingTarget(), combo);
}

// A bar whose group of controls is made again for each page, as the
// software bar's is: the old group goes, with the search field that holds
// the focus, and no scroll area lies between the field and the window.
TEST_F(FocusRing, AGroupDeletedWithItsFocusedFieldLeavesTheFocusOnAControlStillThere) {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    auto* tab = new QPushButton(QStringLiteral("Startup"));
    auto* group = new QWidget;
    auto* inGroup = new QHBoxLayout(group);
    inGroup->setContentsMargins(0, 0, 0, 0);
    auto* open = new QPushButton(QStringLiteral("Open Login Items"));
    auto* search = new QLineEdit;
    inGroup->addWidget(open);
    inGroup->addWidget(search);
    row->addWidget(tab);
    row->addWidget(group);
    Host host(Appearance::light, bar, QSize(420, 60));
    // `open` is in the same group as the field, so the control that comes just before the focused
    // one will go with it.
    tabTo(host, open, search);

    // A QPointer turns null when its widget is deleted, so this list, made beforehand, can later
    // tell the widgets that are left from those that went.
    const QList<QPointer<QWidget>> made = {host.window(), bar, tab, group, open, search};
    // Deletes both controls in the group too, while `search` has the focus.
    delete group;
    // Lets changes that were put off to the event loop happen before the focus is looked at.
    QCoreApplication::processEvents();
    // Only pointers are compared: a focus widget that was deleted is not
    // touched here.
    QWidget* focus = QApplication::focusWidget();
    // The address counts only if a QPointer that is still set holds it; comparing with the plain
    // variables would also match a deleted widget.
    const bool alive = std::any_of(made.begin(), made.end(), [focus](const QPointer<QWidget>& widget) {
        return widget && widget.data() == focus;
    });
    EXPECT_TRUE(focus == nullptr || alive) << "the focus is on a deleted widget";
    // No control follows the group: the one before it takes the focus, not
    // the bar around them.
    EXPECT_EQ(focus, tab);
}

// A dialog holds the focus while it shows; once it closes, the control
// that opened it from the keyboard shows its ring again, or, when that
// control went meanwhile, the control that takes its focus does.
TEST_F(FocusRing, TheRingComesBackOnTheControlWhoseDialogClosed) {
    // Each case is a mix of three switches, and the expected ring during and after the dialog is
    // worked out from them.
    struct Case {
        const char* name;
        bool sheet;       // its content shows no ring
        bool click;       // opened with the mouse, not with Space
        bool openerGoes;  // deleted with its row while the dialog shows
    };
    const Case cases[] = {
        {"a dialog opened with Space", false, false, false},
        {"a sheet opened with Space", true, false, false},
        {"a dialog opened with a click", false, true, false},
        {"a dialog over a control deleted with its row while it shows", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* holder = new QWidget;
        auto* column = new QVBoxLayout(holder);
        auto* first = new QPushButton(QStringLiteral("First"));
        auto* row = new QWidget;
        auto* inRow = new QHBoxLayout(row);
        auto* opener = new QPushButton(QStringLiteral("Move to Trash"));
        inRow->addWidget(opener);
        column->addWidget(first);
        column->addWidget(row);
        Host host(Appearance::light, holder, QSize(240, 120));
        // The dialog is a local variable with the host's window as its parent. Declared after the
        // host, it is destroyed first and leaves the parent's list of children, so the window does
        // not try to delete it.
        QDialog dialog(host.window());
        dialog.setWindowModality(Qt::WindowModal);
        auto* content = new QWidget;
        (new QVBoxLayout(&dialog))->addWidget(content);
        auto* done = new QPushButton(QStringLiteral("Done"));
        (new QVBoxLayout(content))->addWidget(done);
        // Only the dialog's content is marked, so the opener in the window behind may still show
        // its ring.
        if (c.sheet) Kestrin::hideFocusRings(content);
        // open() returns at once, where exec() would wait for the dialog to close, so the test can
        // go on with the dialog showing.
        QObject::connect(opener, &QPushButton::clicked, &dialog, &QDialog::open);
        tabTo(host, first, opener);

        if (c.click)
            QTest::mouseClick(opener, Qt::LeftButton);
        else
            QTest::keyClick(opener, Qt::Key_Space);
        // The dialog's button can hold the focus only once the dialog is the active window, and
        // activation may arrive later.
        ASSERT_TRUE(QTest::qWaitFor([&dialog] { return QApplication::activeWindow() == &dialog; }));
        ASSERT_TRUE(done->hasFocus());
        // A dialog opened with the mouse starts without a ring, as does a sheet in any case;
        // opened with Space, a plain dialog shows the ring on its button straight away.
        EXPECT_EQ(Kestrin::focusRingTarget(), c.sheet || c.click ? nullptr : done);
        // The window behind is inactive now, so the control it would give the focus back to
        // disappears while the focus is elsewhere.
        if (c.openerGoes) delete row;
        // Escape rejects a QDialog, which hides it without needing its button to be connected.
        QTest::keyClick(done, Qt::Key_Escape);
        ASSERT_FALSE(dialog.isVisible());
        // The window system gives the window back its activation.
        host.window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&host] { return QApplication::activeWindow() == host.window(); }));

        // With the opener gone, `first` is the remaining control that can take the focus.
        QWidget* back = c.openerGoes ? first : opener;
        EXPECT_EQ(QApplication::focusWidget(), back);
        // The focus comes back in each case, but the ring only if the dialog was opened from the
        // keyboard. The sheet also gets it back, since its setting covered its content alone.
        EXPECT_EQ(Kestrin::focusRingTarget(), c.click ? nullptr : back);
    }
}

// Choosing with the mouse also sends the focus to the list and back, like the keyboard case above,
// but here its return must not bring up a ring.
TEST_F(FocusRing, AComboBoxChosenFromWithTheMouseKeepsItsPlainLine) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(rawValue(appearance).toStdString());
        const Scheme scheme = *preferredScheme(appearance);
        auto* holder = new QWidget;
        auto* column = new QVBoxLayout(holder);
        auto* combo = new QComboBox;
        combo->addItems({QStringLiteral("Move to Trash"), QStringLiteral("Delete permanently")});
        column->addWidget(combo);
        Host host(appearance, holder, QSize(240, 80));
        host.window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.window()));

        QTest::mouseClick(combo, Qt::LeftButton);
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        // The list takes no release until a double click's time has passed
        // since it opened, so that the press that opened it chooses nothing.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        // visualRect() answers in the viewport's coordinates, so the click has to go to the
        // viewport and not to the list around it.
        const QRect item = list->visualRect(combo->model()->index(1, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
        ASSERT_TRUE(QTest::qWaitFor([list] { return !list->window()->isVisible(); }));
        // Entry 0 was current before, so 1 shows that the click did choose and not merely close
        // the list.
        ASSERT_EQ(combo->currentIndex(), 1);
        ASSERT_TRUE(combo->hasFocus());

        EXPECT_EQ(Kestrin::focusRingTarget(), nullptr);
        // Grabs the combo box alone, so row 0 and column 0 of the picture are its own border.
        const QImage image = Host::grab(combo);
        // The middle of the left side and the middle of the top are sampled, which keeps clear of
        // the corners. Both must have the ordinary rule colour although the box has the focus.
        EXPECT_EQ(pixel(image, 0, image.height() / 2), Kestrin::rule(scheme));
        EXPECT_EQ(pixel(image, image.width() / 2, 0), Kestrin::rule(scheme));
    }
}

}  // namespace
