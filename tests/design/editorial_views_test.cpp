/*
 * Checks index rows, eyebrows and the app mark by their geometry and by the pixels they draw. Most
 * tests put a widget in a Host of known size, grab it, and compare the picture with what the
 * widget's own layout reports and with the design's colours. Where a height matters, it is also
 * worked out separately from font metrics and paddings. The fixture prepares the design before
 * each test body, because widgets and font metrics are created there before any Host.
 */
#include "design/app_mark.h"
#include "design/kestrin_eyebrow.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_index_row.h"
#include "design/kestrin_tokens.h"
#include "tests/design/design_test_support.h"
#include "tests/support/fixture_tree.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using designtest::Host;
using designtest::pixel;
using Kestrin::Scheme;

class EditorialViews : public ::testing::Test {
protected:
    void SetUp() override { designtest::prepareDesign(); }
};

// Two digits are a minimum, not a limit: 7 becomes 07, while 120 keeps its three. No widget is
// made, so this test does without the fixture.
TEST(KestrinIndexRow, NumbersAreZeroFilledToTwoDigits) {
    const std::pair<int, const char*> cases[] = {{1, "01"}, {7, "07"},    {12, "12"},
                                                 {0, "00"}, {120, "120"}, {123, "123"}};
    for (const auto& [index, text] : cases) EXPECT_EQ(KestrinIndexRow::numberText(index), QLatin1String(text));
}

// The lowest row of `image` within `columns` that holds ink of `colour`:
// for digits and letters without descenders, the baseline.
int lowestInk(const QImage& image, int left, int right, const QColor& colour) {
    // Scanning upwards from the last row makes the first hit the lowest ink. The tolerance of 40
    // per channel also accepts edge pixels blended a little with the background; -1 means no ink
    // was found.
    for (int y = image.height() - 1; y >= 0; --y) {
        for (int x = left; x < right; ++x) {
            if (designtest::near(pixel(image, x, y), colour, 40)) return y;
        }
    }
    return -1;
}

TEST_F(EditorialViews, NumberTitleAndValueStandOnOneBaselineEvenWhenTheDetailWraps) {
    const QString shortDetail = QStringLiteral("Old logs.");
    const QString longDetail = QStringLiteral(
        "Build and dependency folders inside the project roots, which the tools that made them can make again.");
    // The short detail stays beside a long one that needs more lines at this width, so a baseline
    // that moved with the detail's height would show up in the second pass.
    for (const QString& detail : {shortDetail, longDetail}) {
        auto* row = new KestrinIndexRow(7, QStringLiteral("Caches"), detail, QStringLiteral("128"));
        Host host(Appearance::light, row, QSize(420, row->heightForWidth(420)));
        const QImage image = host.grab();
        const KestrinIndexRow::Layout layout = row->layoutFor(420);
        ASSERT_TRUE(layout.value);

        // The number is found by its own column range and colour; the title and the value are
        // looked for in the text colour.
        const int number = lowestInk(image, 0, KestrinIndexRow::numberWidth, Kestrin::copy(Scheme::light));
        // The copy ends at the title's last row, so ink of the detail below cannot be taken for
        // the title's. It starts at (0, 0), which keeps its row numbers comparable with the other
        // two.
        const int title = lowestInk(image.copy(0, 0, 420, layout.title.bottom() + 1), layout.title.left(),
                                    layout.title.right(), Kestrin::text(Scheme::light));
        const int value = lowestInk(image, layout.value->left(), 420, Kestrin::text(Scheme::light));
        // Without this check, three searches that all found nothing would agree on -1 and pass the
        // comparisons below.
        EXPECT_GT(number, 12);
        EXPECT_EQ(number, title);
        EXPECT_EQ(value, title);
        // The last inked row lies directly above the baseline, hence the 1.
        EXPECT_EQ(number + 1, layout.baseline);
    }
}

TEST_F(EditorialViews, ASetValueIsLaidOutDrawnAndAnnounced) {
    auto* row = new KestrinIndexRow(3, QStringLiteral("App caches"), QStringLiteral("Caches."), std::nullopt);
    Host host(Appearance::light, row, QSize(420, row->heightForWidth(420)));
    const QImage before = host.grab();
    // The same interface is asked again after the value changes, so it has to report the row's
    // current state and not a copy from its creation.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(row);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("App caches"));
    EXPECT_EQ(face->text(QAccessible::Value), QString());
    EXPECT_FALSE(row->layoutFor(420).value);

    row->setValue(QStringLiteral("3.1 MB"));
    EXPECT_EQ(row->title(), QStringLiteral("App caches"));
    EXPECT_EQ(row->value(), QStringLiteral("3.1 MB"));
    const KestrinIndexRow::Layout layout = row->layoutFor(420);
    ASSERT_TRUE(layout.value);
    // QRect::right() is inclusive: in a row 420 wide the value ends at column 419, flush with the
    // edge.
    EXPECT_EQ(layout.value->right(), 419);
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("3.1 MB"));
    const QImage after = host.grab();
    EXPECT_NE(after, before);
    // A result of 0 or more means ink in the value's columns; the inequality above alone would
    // also pass if something else had changed.
    EXPECT_GE(lowestInk(after, layout.value->left(), 420, Kestrin::text(Scheme::light)), 0);

    // Taking the value away must bring back the first picture pixel for pixel, so nothing of the
    // value's layout may linger.
    row->setValue(std::nullopt);
    EXPECT_FALSE(row->layoutFor(420).value);
    EXPECT_EQ(host.grab(), before);
}

TEST_F(EditorialViews, TheHairlineLiesOverTheTopAndAddsNoHeight) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        const Scheme scheme = *preferredScheme(appearance);
        auto* row =
            new KestrinIndexRow(1, QStringLiteral("Trash"), QStringLiteral("What the Trash holds."), std::nullopt);
        Host host(appearance, row, QSize(360, row->heightForWidth(360)));
        const QImage image = host.grab();
        // Every seventh column from 0 to 357 is sampled, enough to show a line running the full
        // width without a gap for padding.
        for (int x = 0; x < 360; x += 7) EXPECT_EQ(pixel(image, x, 0), Kestrin::rule(scheme)) << x;
        // The row directly below is canvas again, so the line is one pixel thick.
        EXPECT_EQ(pixel(image, 5, 1), Kestrin::canvas(scheme));

        // 12 above the title (the tallest of the baseline-aligned items),
        // the title, 3, the one-line detail, and 12 below: the hairline
        // takes none of it.
        const KestrinIndexRow::Layout layout = row->layoutFor(360);
        EXPECT_EQ(layout.title.top(), 12);
        // bottom() is the title's last row, so 1 leads to the first row under it and 3 is the gap.
        EXPECT_EQ(layout.detail.top(), layout.title.bottom() + 1 + 3);
        EXPECT_EQ(row->height(), layout.detail.bottom() + 1 + 12);
        // These metrics are taken from the fonts directly, so the height is also checked against
        // something other than the row's own layout.
        const QFontMetrics title(Kestrin::font(Kestrin::Family::geist, 14, QFont::DemiBold));
        const QFontMetrics detail(Kestrin::font(Kestrin::Family::geist, 12));
        // Text lines are measured with fractional metrics, rounded up.
        EXPECT_NEAR(row->height(), 12 + title.height() + 3 + detail.height() + 12, 1);
    }
}

TEST_F(EditorialViews, ALongDetailMakesTheRowTallerInsideALayout) {
    const QString detail = QStringLiteral(
        "Build and dependency folders inside the project roots, such as node_modules, target, build and .gradle, "
        "which the tools that made them can make again when they are needed.");
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* first = new KestrinIndexRow(1, QStringLiteral("Projects"), detail, std::nullopt);
    auto* second = new KestrinIndexRow(2, QStringLiteral("Logs"), QStringLiteral("Old logs."), std::nullopt);
    layout->addWidget(first);
    layout->addWidget(second);
    // The stretch takes the spare height of the 600, which leaves the rows at the height their
    // width asks for.
    layout->addStretch(1);
    Host host(Appearance::light, list, QSize(300, 600));

    EXPECT_EQ(first->height(), first->heightForWidth(300));
    // Both rows have the same paddings and a title, so a difference above two detail lines means
    // that the long detail wrapped onto further lines.
    EXPECT_GT(first->height(), second->height() + 2 * QFontMetrics(Kestrin::font(Kestrin::Family::geist, 12)).height());
    // Rows are separated by the next row's hairline, none below the last.
    EXPECT_EQ(second->y(), first->height());
    const QImage image = host.grab();
    EXPECT_EQ(pixel(image, 100, second->y()), Kestrin::rule(Scheme::light));
    // The first pixel under the last row is canvas, where a closing line would have been.
    EXPECT_EQ(pixel(image, 100, second->y() + second->height()), Kestrin::canvas(Scheme::light));
}

TEST_F(EditorialViews, TheEyebrowIsUpperCaseFullWidthWithEightBelow) {
    auto* eyebrow = new KestrinEyebrow(QStringLiteral("What it covers"));
    EXPECT_EQ(eyebrow->text(), QStringLiteral("WHAT IT COVERS"));
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(eyebrow);
    layout->addStretch(1);
    Host host(Appearance::dark, column, QSize(400, 100));
    const QFontMetrics metrics(Kestrin::font(Kestrin::Family::geistMono, 11, QFont::DemiBold));
    EXPECT_EQ(eyebrow->width(), 400);
    // The widget is one text line high plus 8, so the distance to what follows belongs to the
    // eyebrow and needs no layout spacing.
    EXPECT_EQ(eyebrow->height(), metrics.height() + 8);
    EXPECT_TRUE(designtest::contains(host.grab(),
                                     QRect(0, 0, metrics.horizontalAdvance(eyebrow->text()), metrics.height()),
                                     Kestrin::copy(Scheme::dark)));
}

// The first half checks where the mark is drawn, the second that a mark without an image leaves no
// trace in a row of widgets.
TEST_F(EditorialViews, TheMarkFitsItsFrameAndAMissingOneTakesNoRoom) {
    auto* mark = new AppMark;
    ASSERT_FALSE(mark->isEmpty()) << "the bundle holds VelmoretMark.png";
    EXPECT_EQ(mark->accessibleName(), QStringLiteral("Velmoret"));
    Host host(Appearance::light, mark, QSize(120, 40));
    const QImage image = host.grab();
    // A square image in a wide frame: 40 x 40 in the middle.
    EXPECT_EQ(pixel(image, 10, 20), Kestrin::canvas(Scheme::light));
    EXPECT_EQ(pixel(image, 110, 20), Kestrin::canvas(Scheme::light));
    // The centred square spans columns 40 to 79 and rows 0 to 39; these two points lie one pixel
    // inside opposite corners, so they fail if the mark is smaller or off centre.
    EXPECT_EQ(pixel(image, 41, 1), Kestrin::blue());
    EXPECT_EQ(pixel(image, 78, 38), Kestrin::blue());

    QTemporaryDir folder;
    const QString damaged = folder.filePath(QStringLiteral("VelmoretMark.png"));
    testsupport::writeFile(damaged, "not an image");
    // A null name, a file that is no image and a path with no file must all end in the same empty
    // mark.
    for (const QString& file : {QString(), damaged, folder.filePath(QStringLiteral("absent.png"))}) {
        auto* bar = new QWidget;
        auto* layout = new QHBoxLayout(bar);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(9);
        auto* before = new QWidget;
        before->setFixedSize(10, 10);
        auto* empty = new AppMark(file);
        auto* after = new QWidget;
        after->setFixedSize(10, 10);
        layout->addWidget(before);
        layout->addWidget(empty);
        layout->addWidget(after);
        layout->addStretch(1);
        Host barHost(Appearance::light, bar, QSize(200, 10));
        EXPECT_TRUE(empty->isEmpty());
        // 10 for the first widget and one spacing of 9 make 19. An empty mark that still took part
        // in the layout would bring a second spacing, and 28.
        EXPECT_EQ(after->x(), 19) << qPrintable(file);
    }
}

}  // namespace
