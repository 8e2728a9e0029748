/*
 * Checks the builders in PageBlocks for size labels, report notes, entry rows, cards and the
 * search field, along with the ElidedText used in entry rows. Test entries come from entry(), and
 * the built widgets are read back by object name or by their order among the children. Each built
 * widget is given an owner by the test. Where clicks, typing or layout matter, it is put in a
 * designtest::Host of a fixed size.
 */
#include "workspace/page_blocks.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_text.h"
#include "services/byte_count.h"
#include "tests/design/design_test_support.h"
#include "tests/workspace/shell_test_support.h"
#include "workspace/elided_text.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

using shelltest::ShellTest;

class PageBlocksTest : public ShellTest {};

// The name is taken from the path, so a path ending in Movies gives "Movies". That has to happen
// before url is moved from, as its content cannot be relied on afterwards.
DiskEntry entry(QString url, QString group, std::int64_t bytes, bool partial, bool isDirectory = true) {
    DiskEntry result;
    result.name = Storage::lastPathComponent(url);
    result.url = std::move(url);
    result.group = std::move(group);
    result.bytes = bytes;
    result.partial = partial;
    result.isDirectory = isDirectory;
    return result;
}

TEST_F(PageBlocksTest, ASizeLabelMarksLowerBoundsAndUnknownSizes) {
    struct Case {
        std::int64_t bytes;
        bool partial;
        QString label;
    };
    // A partial size is a lower bound and gets a plus sign, but a lower bound of 0 tells nothing
    // and reads "Unknown". A complete 0 is a real size. Expected texts are built with
    // ByteCount::file, so they do not depend on its number format.
    const Case cases[] = {
        {0, true, QStringLiteral("Unknown")},
        {1500000, true, ByteCount::file(1500000) + u'+'},
        {0, false, ByteCount::file(0)},
        {2048, false, ByteCount::file(2048)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageBlocks::sizeLabel(entry(QStringLiteral("/x"), QStringLiteral("Storage"), c.bytes, c.partial)),
                  c.label);
    EXPECT_FALSE(PageBlocks::sizeLabel(entry(QStringLiteral("/x"), QString(), 0, false)).endsWith(u'+'));
}

TEST_F(PageBlocksTest, AReportNoteSaysOnlyWhatApplies) {
    EXPECT_TRUE(PageBlocks::reportNoteLines(DiskReport{{}, 0, false}, QStringLiteral("items skipped")).isEmpty());
    // The noun is used as given, with no singular form: a count of 1 still reads "1 items
    // skipped".
    EXPECT_EQ(PageBlocks::reportNoteLines(DiskReport{{}, 1, false}, QStringLiteral("items skipped")),
              QStringList{QStringLiteral("1 items skipped")});
    EXPECT_EQ(PageBlocks::reportNoteLines(DiskReport{{}, 12, true}, QStringLiteral("locations skipped")),
              (QStringList{QStringLiteral("Scan stopped at its time or file limit. Results are partial."),
                           QStringLiteral("12 locations skipped")}));

    QWidget page;
    QWidget* nothing = PageBlocks::reportNote(DiskReport{}, QStringLiteral("items skipped"));
    QWidget* note = PageBlocks::reportNote(DiskReport{{}, 2, true}, QStringLiteral("items skipped"));
    nothing->setParent(&page);
    note->setParent(&page);
    // The page is never shown, so isVisible() would be false for both notes. isVisibleTo() asks
    // whether a note would appear if the page did.
    EXPECT_FALSE(nothing->isVisibleTo(&page));
    EXPECT_TRUE(note->isVisibleTo(&page));
    EXPECT_EQ(note->findChildren<KestrinText*>().size(), 2);
}

TEST_F(PageBlocksTest, AnEntryShowsItsPathOnlyForTheStorageGroup) {
    std::unique_ptr<QWidget> stored(
        PageBlocks::entryLabel(entry(home.file(QStringLiteral("Movies")), QStringLiteral("Storage"), 10, false)));
    QList<ElidedText*> lines = stored->findChildren<ElidedText*>();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0]->text(), QStringLiteral("Movies"));
    EXPECT_EQ(lines[1]->text(), home.file(QStringLiteral("Movies")));

    // The group's name decides, not the look of the text: any group other than "Storage" is shown
    // as it is, even one shaped like a path.
    std::unique_ptr<QWidget> other(
        PageBlocks::entryLabel(entry(QStringLiteral("/data/a.bin"), QStringLiteral("/looks/like/a/path"), 10, false)));
    EXPECT_EQ(other->findChildren<ElidedText*>()[1]->text(), QStringLiteral("/looks/like/a/path"));
}

TEST_F(PageBlocksTest, AnElidedTextAsWideAsItAsksShowsItsWholeText) {
    const QFont fonts[] = {Kestrin::font(Kestrin::Family::geist, 13, QFont::DemiBold),
                           Kestrin::font(Kestrin::Family::geist, 11), Kestrin::font(Kestrin::Family::geistMono, 12)};
    for (const QFont& font : fonts) {
        for (const QString& text : {QStringLiteral("com.example.updater"), QStringLiteral("org.example.shell"),
                                    QStringLiteral("User agent · /Applications/Gone.app/Contents/MacOS/Gone")}) {
            ElidedText label(text, font, Kestrin::text, Qt::ElideRight);
            // The hint must be rounded up: a text 120.4 pixels wide in a label of 120 would lose
            // its end to an ellipsis.
            label.resize(label.sizeHint());
            EXPECT_EQ(label.shownText(), text) << font.toString().toStdString();
        }
    }
}

TEST_F(PageBlocksTest, AnEntryRowAnswersClicksAnywhere) {
    auto* button = new QPushButton;
    auto* layout = new QVBoxLayout(button);
    QWidget* row = PageBlocks::entryLabel(entry(QStringLiteral("/data/archive"), QStringLiteral("Storage"), 10, false));
    layout->addWidget(row);
    designtest::Host host(Appearance::light, button, QSize(500, 60));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    // Each click is sent to a text line itself, so it counts only if the press and the release are
    // passed on to the button around the row. Two lines make two clicks.
    for (ElidedText* text : row->findChildren<ElidedText*>())
        QTest::mouseClick(text, Qt::LeftButton, {}, text->rect().center());
    EXPECT_EQ(clicks, 2);
}

TEST_F(PageBlocksTest, ACardGrowsWithItsDetailAndKeepsItsActionsCentred) {
    const QString sentence = QStringLiteral("A detail sentence that takes up a fair share of the row's width. ");
    QWidget* shortCard = PageBlocks::card(QStringLiteral("Short"), QStringLiteral("One line."), QString(),
                                          new QPushButton(QStringLiteral("Act")));
    // Three sentences, about 195 characters, do not fit on one line of a card 520 pixels wide, so
    // the detail has to wrap.
    QWidget* longCard = PageBlocks::card(QStringLiteral("Long"), sentence.repeated(3), QString(),
                                         new QPushButton(QStringLiteral("Act")));
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shortCard);
    layout->addWidget(longCard);
    // The stretch takes the spare height. Without it the layout could hand that height to the
    // cards and hide how tall they want to be.
    layout->addStretch(1);
    designtest::Host host(Appearance::light, column, QSize(520, 400));
    QApplication::processEvents();

    EXPECT_GT(longCard->height(), shortCard->height() + 20);
    auto* action = longCard->findChild<QPushButton*>();
    // Two pixels of tolerance allow for rounding when heights are halved.
    EXPECT_NEAR(action->geometry().center().y(), longCard->height() / 2, 2);
    // The whole detail is drawn: wrapped, never cut.
    KestrinText* detail = longCard->findChildren<KestrinText*>()[1];
    // Index 1 is the detail, after the title. Its height is measured against what the wrapped text
    // needs at the width it really got.
    EXPECT_GE(detail->height(), detail->heightForWidth(detail->width()));
}

TEST_F(PageBlocksTest, TheSearchFieldIsBoundToTheSearchTextAndKeepsItsWidth) {
    QWidget* field = PageBlocks::searchField(workspace(), QStringLiteral("Find an app"));
    designtest::Host host(Appearance::light, field, QSize(260, 32));
    auto* edit = field->findChild<QLineEdit*>(QStringLiteral("Find an app"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("Find an app"));
    // The typed text is wider than the field, which must scroll it and not grow.
    QTest::keyClicks(edit, QStringLiteral("Xcode with a very long name that goes on and on"));
    EXPECT_EQ(workspace().search(), QStringLiteral("Xcode with a very long name that goes on and on"));
    EXPECT_EQ(field->size(), QSize(260, 32));

    // The binding also runs the other way: clearing the state empties the field.
    workspace().search.set(QString());
    EXPECT_EQ(edit->text(), QString());
}

}  // namespace
