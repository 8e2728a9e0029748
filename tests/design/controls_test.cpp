/*
 * Checks how a combo box and a vertical scroll bar look under the design's styling. The combo box
 * is judged by its size hint and by pixels of a grab in both schemes. The scroll bar is judged
 * mostly by arithmetic: a hand-filled option goes to scrollBarRect, and one grabbed pixel confirms
 * the painting.
 */
#include "design/kestrin_controls.h"
#include "design/kestrin_tokens.h"
#include "tests/design/design_test_support.h"

#include <QComboBox>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

namespace {

using designtest::Host;
using designtest::pixel;

class ControlStyles : public ::testing::Test {
protected:
    void SetUp() override { designtest::prepareDesign(); }
};

TEST_F(ControlStyles, AComboBoxIsASquareSurfaceWithALineAsHighAsTheButtons) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        const Kestrin::Scheme scheme = *preferredScheme(appearance);
        auto* combo = new QComboBox;
        combo->addItems({QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")});
        Host host(appearance, combo);
        EXPECT_EQ(combo->sizeHint().height(), 38);
        const QImage image = Host::grab(combo);
        const int w = image.width();
        const int h = image.height();
        // Square corners: the corner pixels carry the line, not the window behind.
        for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
            EXPECT_EQ(pixel(image, corner.x(), corner.y()), Kestrin::rule(scheme)) << corner.x() << ',' << corner.y();
        // Column 4 is past the line and left of the text.
        EXPECT_EQ(pixel(image, 4, h / 2), Kestrin::surface(scheme));
    }
}

TEST_F(ControlStyles, AScrollBarIsThinWithoutArrows) {
    auto* bar = new QScrollBar(Qt::Vertical);
    bar->setRange(0, 300);
    bar->setPageStep(100);
    bar->setValue(300);
    Host host(Appearance::light, bar, QSize(KestrinControls::scrollBarExtent, 200));
    EXPECT_EQ(bar->sizeHint().width(), KestrinControls::scrollBarExtent);

    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = 0;
    option.maximum = 300;
    option.pageStep = 100;
    option.sliderPosition = 300;
    // Set after initFrom, which fills in the widget's own rectangle; the figures below rest on a
    // length of 200.
    option.rect = QRect(0, 0, 10, 200);
    EXPECT_TRUE(KestrinControls::scrollBarRect(option, QStyle::SC_ScrollBarAddLine).isEmpty());
    EXPECT_TRUE(KestrinControls::scrollBarRect(option, QStyle::SC_ScrollBarSubLine).isEmpty());
    // A quarter of the groove for a quarter of the content, at the end.
    const QRect handle = KestrinControls::scrollBarRect(option, QStyle::SC_ScrollBarSlider);
    // 200 * 100 / (300 + 100) = 50: the content is the range plus one page.
    EXPECT_EQ(handle.height(), 50);
    // The handle can travel 200 - 50 = 150, so at the maximum it covers rows 150 to 199; QRect's
    // bottom is the last row inside.
    EXPECT_EQ(handle.bottom(), 199);
    EXPECT_EQ(KestrinControls::scrollBarRect(option, QStyle::SC_ScrollBarSubPage).height(), 150);

    const QImage image = Host::grab(bar);
    EXPECT_EQ(pixel(image, 5, 4), Kestrin::canvas(Kestrin::Scheme::light)) << "no arrow button at the top";
}

}  // namespace
