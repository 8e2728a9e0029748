#include "design/button_styles.h"
#include "design/focus_ring.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"
#include "tests/design/design_test_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using designtest::Host;
using designtest::pixel;
using Kestrin::ButtonLook;
using Kestrin::Scheme;

double luminance(const QColor& colour) {
    const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A holder filled with one colour, as the stage is with its blue.
class Fill : public QWidget {
public:
    explicit Fill(std::function<QColor(Scheme)> colour) : colour_(std::move(colour)) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_(Kestrin::schemeOf(this))); }

private:
    std::function<QColor(Scheme)> colour_;
};

class FocusRing : public ::testing::Test {
protected:
    void SetUp() override { designtest::prepareDesign(); }

    // Tab from a first control to `second` in the active window of `host`.
    static void tabTo(Host& host, QWidget* first, QWidget* second) {
        host.window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.window()));
        first->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(first, Qt::Key_Tab);
        ASSERT_TRUE(second->hasFocus());
    }
};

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
                column->setContentsMargins(12, 12, 12, 12);
                auto* first = new QPushButton(QStringLiteral("First"));
                auto* second = new QPushButton(QStringLiteral("Choose tasks"));
                for (QPushButton* button : {first, second}) {
                    if (control.look == ButtonLook::action)
                        KestrinActionStyle::apply(button);
                    else
                        KestrinOutlineStyle::apply(button);
                    Kestrin::setButtonRole(button, control.role);
                    column->addWidget(button, 0, Qt::AlignLeft);
                }
                Host host(appearance, holder, QSize(240, 120));
                tabTo(host, first, second);
                ASSERT_EQ(Kestrin::focusRingTarget(), second);

                const QImage image = host.grab();
                const QPoint at = second->mapTo(host.window(), QPoint(0, 0));
                const int middle = at.y() + second->height() / 2;
                const QColor outer = pixel(image, at.x(), middle);
                const QColor inner = pixel(image, at.x() + 2, middle);
                const QColor fill = pixel(image, at.x() + 6, at.y() + 6);
                const QColor ground = pixel(image, at.x() - 3, middle);
                EXPECT_EQ(ground, around.colour(*preferredScheme(appearance)));
                // One tone of the ring stands out from each side of it.
                EXPECT_GE(std::max(contrast(outer, fill), contrast(inner, fill)), 3.0)
                    << outer.name().toStdString() << " " << inner.name().toStdString() << " on "
                    << fill.name().toStdString();
                EXPECT_GE(std::max(contrast(outer, ground), contrast(inner, ground)), 3.0)
                    << outer.name().toStdString() << " " << inner.name().toStdString() << " in "
                    << ground.name().toStdString();
            }
        }
    }
}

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
            if (c.inASheet) Kestrin::hideFocusRings(holder);
            auto* column = new QVBoxLayout(holder);
            auto* first = new QPushButton(QStringLiteral("First"));
            QWidget* stop = c.make();
            column->addWidget(first);
            column->addWidget(stop);
            Host host(appearance, holder, QSize(240, 160));

            tabTo(host, first, stop);
            EXPECT_EQ(Kestrin::focusRingTarget(), c.inASheet ? nullptr : stop);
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
    spacer->setFixedHeight(600);
    auto* link = new QPushButton(QStringLiteral("Check AI tool storage"));
    rows->addWidget(spacer);
    rows->addWidget(link);
    area->setWidget(content);
    area->setFocusPolicy(Qt::NoFocus);
    column->addWidget(outside);
    column->addWidget(area);
    Host host(Appearance::light, holder, QSize(300, 200));

    tabTo(host, outside, link);
    const QRect shown(link->mapTo(area->viewport(), QPoint(0, 0)), link->size());
    EXPECT_TRUE(area->viewport()->rect().contains(shown));
}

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
        const QRect item = list->visualRect(combo->model()->index(1, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
        ASSERT_TRUE(QTest::qWaitFor([list] { return !list->window()->isVisible(); }));
        ASSERT_EQ(combo->currentIndex(), 1);
        ASSERT_TRUE(combo->hasFocus());

        EXPECT_EQ(Kestrin::focusRingTarget(), nullptr);
        const QImage image = Host::grab(combo);
        EXPECT_EQ(pixel(image, 0, image.height() / 2), Kestrin::rule(scheme));
        EXPECT_EQ(pixel(image, image.width() / 2, 0), Kestrin::rule(scheme));
    }
}

}  // namespace
