/*
 * Checks the panel look by reading grabbed pixels: a surface fill, and a border in the rule colour
 * that lies above the children and lets the mouse through. A row with its own fill and a press
 * counter serves as content, so a pixel tells which layer is on top there. The look is tested on
 * the panel class and on plain widgets handed to kestrinPanel, with and without children.
 */
#include "design/kestrin_panel.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"
#include "tests/design/design_test_support.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using designtest::Host;
using designtest::pixel;
using Kestrin::Scheme;

// A list row that fills its rectangle with raised and counts the presses it gets.
class Row : public QWidget {
public:
    int presses = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Kestrin::raised(Kestrin::schemeOf(this)));
    }
    // Leaves out the base class call, which would ignore the press and let it travel on to the
    // parent.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class PanelLook : public ::testing::Test {
protected:
    void SetUp() override { designtest::prepareDesign(); }
};

TEST_F(PanelLook, TheBorderLiesOverAChildThatTouchesTheEdgeAndClicksPassThrough) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        const Scheme scheme = *preferredScheme(appearance);
        auto* panel = new KestrinPanel;
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* row = new Row;
        layout->addWidget(row);
        Host host(appearance, panel, QSize(120, 60));

        // The panel adds no margin: the row covers it.
        EXPECT_EQ(row->geometry(), panel->rect());

        const QImage image = host.grab();
        // At 120 by 60 the last column is 119 and the last row 59, so these are the four corners
        // and the middle of each side.
        for (const QPoint edge : {QPoint(0, 0), QPoint(119, 0), QPoint(0, 59), QPoint(119, 59), QPoint(60, 0),
                                  QPoint(60, 59), QPoint(0, 30), QPoint(119, 30)}) {
            EXPECT_EQ(pixel(image, edge.x(), edge.y()), Kestrin::rule(scheme))
                << edge.x() << ',' << edge.y() << " in " << qPrintable(rawValue(appearance));
        }
        // One pixel in from the corners the row shows again, so the border is a single pixel wide.
        EXPECT_EQ(pixel(image, 1, 1), Kestrin::raised(scheme));
        EXPECT_EQ(pixel(image, 118, 58), Kestrin::raised(scheme));

        for (const QPoint edge : {QPoint(0, 30), QPoint(119, 30), QPoint(60, 0), QPoint(60, 59)})
            QTest::mouseClick(host.window()->windowHandle(), Qt::LeftButton, {}, edge);
        // A new row is made for each appearance, so the count starts at 0 and the four edge clicks
        // give exactly 4.
        EXPECT_EQ(row->presses, 4);
    }
}

TEST_F(PanelLook, SurfaceBehindPaddedContentAndTheBorderStaysOnTopOfLaterChildren) {
    auto* panel = new KestrinPanel;
    Host host(Appearance::dark, panel, QSize(80, 40));
    QImage image = host.grab();
    EXPECT_EQ(pixel(image, 40, 20), Kestrin::surface(Scheme::dark));
    EXPECT_EQ(pixel(image, 0, 20), Kestrin::rule(Scheme::dark));

    // A row added once the panel is on screen still lies under the border.
    auto* row = new Row;
    // A newly parented child goes on top of its siblings and stays hidden until shown, so the
    // border has to come back above the row afterwards.
    row->setParent(panel);
    row->setGeometry(panel->rect());
    row->show();
    image = host.grab();
    EXPECT_EQ(pixel(image, 0, 20), Kestrin::rule(Scheme::dark));
    EXPECT_EQ(pixel(image, 40, 20), Kestrin::raised(Scheme::dark));

    // The same look can be given to an existing container.
    auto* section = new QWidget;
    EXPECT_EQ(Kestrin::kestrinPanel(section), section);
    Host other(Appearance::light, section, QSize(50, 30));
    image = other.grab();
    EXPECT_EQ(pixel(image, 25, 15), Kestrin::surface(Scheme::light));
    EXPECT_EQ(pixel(image, 49, 29), Kestrin::rule(Scheme::light));
}

}  // namespace

namespace {

// A suite of its own, because googletest does not allow TEST and TEST_F in the same suite. Without
// the fixture it has to prepare the design itself.
TEST(PanelLookLate, AViewThatAlreadyHasChildrenGetsTheLookToo) {
    designtest::prepareDesign();
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    // The margin leaves surface visible between the border at column 0 and the child at column 10;
    // column 5 samples it below.
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(new QWidget);
    Kestrin::kestrinPanel(view);
    // A second call adds no second border.
    Kestrin::kestrinPanel(view);
    designtest::Host host(Appearance::light, view, QSize(80, 40));
    const QImage image = host.grab();
    EXPECT_EQ(designtest::pixel(image, 0, 20), Kestrin::rule(Kestrin::Scheme::light));
    EXPECT_EQ(designtest::pixel(image, 5, 20), Kestrin::surface(Kestrin::Scheme::light));
    int borders = 0;
    // The border is told apart from the content by letting mouse events through, which a plain
    // QWidget does not do.
    for (QWidget* child : view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        borders += child->testAttribute(Qt::WA_TransparentForMouseEvents) ? 1 : 0;
    EXPECT_EQ(borders, 1);
}

}  // namespace
