/*
 * Shows a hero in a host window and checks its geometry, its stacking order and how it passes
 * state to its stage. The stage covers the panel plus 140 points at the top, and the scroll area
 * with the details takes the height that is left. Title, working and done are set on the hero and
 * read back from the stage, which must also carry the start button handed to the hero.
 */
#include "design/button_styles.h"
#include "design/kestrin_hero.h"
#include "design/kestrin_hero_stage.h"
#include "design/kestrin_stage.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"
#include "tests/design/design_test_support.h"

#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using designtest::Host;
using designtest::pixel;
using Kestrin::Scheme;

class Hero : public ::testing::Test {
protected:
    void SetUp() override { designtest::prepareDesign(); }
};

// Builds an unparented hero around a styled start button. A non-null start receives that button,
// so a test can click it later.
KestrinHero* makeHero(QWidget* details = nullptr, QPushButton** start = nullptr) {
    auto* button = new QPushButton(QStringLiteral("Scan your Mac"));
    KestrinActionStyle::apply(button);
    if (start) *start = button;
    return new KestrinHero(QStringLiteral("Clean"), QStringLiteral("Find what takes the space."), false, false, button,
                           details);
}

TEST_F(Hero, StageScrollAreaAndInsetsAtSeveralSizes) {
    struct Case {
        QSize size;
        int stage;
        int scroll;
        int inset;
    };
    // The numbers follow from the size. The stage is half the height but at least 300, so 900
    // gives 450 and 500 gives 300. The scroll area gets what remains after the stage and 140 more:
    // 900 - 450 - 140 = 310. The inset is 8 percent of the width but at least 32, so 880 gives 70
    // and 300 gives 32.
    const Case cases[] = {
        {{1000, 900}, 450, 310, 80},
        {{880, 500}, 300, 60, 70},
        {{300, 500}, 300, 60, 32},
        {{1200, 772}, 386, 246, 96},
        // Below 440 points the stage and the band alone fill the hero.
        {{900, 420}, 300, 0, 72},
    };
    for (const Case& c : cases) {
        auto* details = new QWidget;
        details->setFixedHeight(20);
        KestrinHero* hero = makeHero(details);
        Host host(Appearance::light, hero, c.size);
        const std::string what = std::to_string(c.size.width()) + "x" + std::to_string(c.size.height());

        EXPECT_EQ(hero->stage()->panelHeight(), c.stage) << what;
        EXPECT_EQ(hero->stage()->geometry(), QRect(0, 0, c.size.width(), c.stage + 140)) << what;
        EXPECT_EQ(hero->scrollArea()->isVisible(), c.scroll > 0) << what;
        if (c.scroll > 0) {
            EXPECT_EQ(hero->scrollArea()->geometry(), QRect(0, c.stage + 140, c.size.width(), c.scroll)) << what;
            const QRect inHero(details->mapTo(hero, QPoint(0, 0)), details->size());
            EXPECT_EQ(inHero.left(), c.inset) << what;
            // QRect::right() is the last column inside the rectangle, hence the extra 1: at width
            // 1000 the content ends at column 919, and 999 - 919 is 80.
            EXPECT_EQ(c.size.width() - 1 - inHero.right(), c.inset) << what;
            EXPECT_EQ(inHero.top(), c.stage + 140) << what << ": no inset at the top";
        }

        // The panel is blue to its exact height, the band's solid top rows
        // hang under it, and below the band's 120 points the page shows.
        const QImage image = host.grab();
        EXPECT_EQ(pixel(image, c.size.width() - 2, c.stage - 1), Kestrin::blue()) << what;
        EXPECT_EQ(pixel(image, 1, c.stage), Kestrin::blue()) << what;
        EXPECT_EQ(pixel(image, 1, c.stage + 15), Kestrin::blue()) << what;
        if (c.scroll > 0) {
            // Still inside the stage widget, which is 140 points taller than its panel, but past
            // the 120 points of the band.
            EXPECT_EQ(pixel(image, 1, c.stage + 130), Kestrin::canvas(Scheme::light)) << what;
        }
    }
}

TEST_F(Hero, TheStageIsInFrontAndCarriesTheTitleLineFlagsAndActions) {
    QPushButton* start = nullptr;
    KestrinHero* hero = makeHero(nullptr, &start);
    Host host(Appearance::dark, hero, QSize(1000, 800));

    const QList<QWidget*> children = hero->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // Qt keeps sibling widgets in stacking order, so a later index means in front.
    EXPECT_GT(children.indexOf(hero->stage()), children.indexOf(hero->scrollArea()));

    QStringList texts;
    for (const KestrinText* text : hero->stage()->findChildren<KestrinText*>()) texts.append(text->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Clean")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Find what takes the space.")));

    hero->setTitle(QStringLiteral("Analyze"));
    texts.clear();
    for (const KestrinText* text : hero->stage()->findChildren<KestrinText*>()) texts.append(text->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Analyze")));

    // The hero shows the animated stage and hands it the page's flags.
    auto* stage = qobject_cast<KestrinStage*>(hero->stage());
    ASSERT_NE(stage, nullptr);
    hero->setWorking(true);
    hero->setDone(true);
    EXPECT_TRUE(stage->working());
    EXPECT_TRUE(stage->done());

    // The start button sits on the stage, inside its panel, and works.
    ASSERT_TRUE(hero->stage()->isAncestorOf(start));
    const QPoint centre = start->mapTo(host.window(), start->rect().center());
    EXPECT_LT(centre.y(), hero->stage()->panelHeight());
    QSignalSpy clicked(start, &QPushButton::clicked);
    // Sent to the window rather than to the button, so Qt picks the widget under the point.
    // Anything over the button that takes mouse events would get the click, and the count would
    // stay 0.
    QTest::mouseClick(host.window()->windowHandle(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(clicked.count(), 1);
}

}  // namespace
