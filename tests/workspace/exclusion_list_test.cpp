/*
 * Tests the exclusion list from its stored text up to the rows and buttons on the settings page.
 * Tests that need a given list write JSON text straight into the user defaults, then read it
 * through the workspace as a set or through the panel as sorted rows. Changes travel the other
 * way, from a click, a key or a chosen file into the workspace, and are checked in the workspace's
 * list or its JSON. The focus tests first make the window active, then follow the keyboard and its
 * ring from control to control.
 */
#include "workspace/exclusion_list.h"
#include "design/button_styles.h"
#include "design/focus_ring.h"
#include "workspace/exclusion_text.h"
#include "design/kestrin_text.h"
#include "tests/support/qt_json_strings.h"
#include "tests/workspace/shell_test_support.h"
#include "workspace/elided_text.h"
#include "workspace/file_import.h"
#include "workspace/page_area.h"
#include "workspace/state_presentation.h"
#include "workspace/user_defaults.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

namespace {

using shelltest::find;
using shelltest::ShellTest;

class ExclusionListTest : public ShellTest {
protected:
    // Writes the text as it stands, past the workspace, so a test can store text that is no list
    // or is out of order.
    void store(const QString& json) { UserDefaults::standard().setValue(QStringLiteral("excludedPaths"), json); }

    // Goes to the settings page on every call and looks the panel up afresh. Gives null when the
    // current page holds no such panel.
    ExclusionPanel* panel() {
        workspace().navigate(Page::settings);
        return window().currentArea()->findChild<ExclusionPanel*>();
    }

    // Shows the window in front with the keyboard on "Add exclusion".
    void focusAddExclusion(QWidget*& add) {
        window().show();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        add = shelltest::find<QWidget>(&window(), QStringLiteral("Add exclusion"));
        // A failed ASSERT returns from this helper only, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop before they use a null `add`.
        ASSERT_NE(add, nullptr);
        add->setFocus(Qt::TabFocusReason);
    }

    // Takes every ElidedText under the panel to be an entry, in the order findChildren() meets
    // them. A row still waiting for its deferred deletion would be counted too.
    QStringList shownEntries() {
        QStringList entries;
        for (ElidedText* text : panel()->findChildren<ElidedText*>()) entries.append(text->text());
        return entries;
    }
};

TEST_F(ExclusionListTest, TheStoredTextIsReadAsASetOfStringsOrAsNothing) {
    struct Case {
        QString stored;
        QSet<QString> entries;
    };
    // One wrong element spoils the whole text: ["/a", 3] gives the empty set, not a set with "/a".
    // An object, a bare path and no text at all also read as empty, just like "[]".
    const Case cases[] = {
        {QStringLiteral("[]"), {}},
        {QStringLiteral(R"(["/a", "/a", "group:Trash"])"), {QStringLiteral("/a"), QStringLiteral("group:Trash")}},
        {QStringLiteral(R"(["type:xcode", "/b"])"), {QStringLiteral("type:xcode"), QStringLiteral("/b")}},
        {QStringLiteral(R"({"/a": true})"), {}},
        {QStringLiteral(R"(["/a", 3])"), {}},
        {QStringLiteral("/a"), {}},
        {QString(), {}},
    };
    for (const Case& c : cases) {
        store(c.stored);
        EXPECT_EQ(workspace().exclusions(), c.entries) << c.stored.toStdString();
    }
}

// The list's text is read and written in one pass of our own: it must read
// every text as Qt's JSON document reads it, and write what Qt writes.
TEST_F(ExclusionListTest, TheStoredTextReadsAndWritesAsQtsJsonDocumentDoes) {
    // No expected results are written here, since Qt's own reading is the answer for each text.
    // That lets texts to be refused stand beside texts to be read, and a new one can be added
    // without working out which it is.
    const QString texts[] = {
        QStringLiteral(R"([])"),
        QStringLiteral(" \t\r\n[ \"/a\" ,\n\"/b\" ] \n"),
        QStringLiteral(R"(["\"\\\/\b\f\n\r\t", "\u00e9\u00C9", "\q\ud83d\ude00"])"),
        QStringLiteral("[\"raw\u0001\t\u007f\u00e9\U0001F600\uE000\"]"),
        QStringLiteral(R"(["lone \ud800", "\udc00 lone"])"),
        // Unpaired in the text itself, one of them escaped.
        QStringLiteral("[\"a") + QChar(0xD800) + QStringLiteral("b\", \"\\") + QChar(0xDC00) + QStringLiteral("\"]"),
        QStringLiteral("\uFEFF[\"after a byte-order mark\"]"),
        QStringLiteral("[\"\uFEFFmarked\", \"\uFEFFmarked\\\\n\", \"mid\uFEFF\"]"),
        QStringLiteral(R"(["\u12"])"),
        QStringLiteral("[\"\\\u00e9\"]"),  // an escaped letter beyond ASCII
        QStringLiteral(R"(["a",])"),
        QStringLiteral(R"([,"a"])"),
        QStringLiteral(R"(["a"] ["b"])"),
        QStringLiteral(R"(["a")"),
        QStringLiteral(R"(["a)"),
        QStringLiteral("\v[\"a\"]"),
        QStringLiteral(R"(["a", ["b"]])"),
        QStringLiteral(R"("a")"),
        QString(),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const std::optional<QStringList> qt = testsupport::qtStringArray(text);
        const std::optional<ExclusionText::Entries> ours = ExclusionText::decode(text);
        ASSERT_EQ(ours.has_value(), qt.has_value());
        if (!qt) continue;
        EXPECT_EQ(ours->toList(), *qt);
        EXPECT_EQ(ExclusionText::encode(*ours), testsupport::qtCompactArray(*qt));
    }
}

TEST_F(ExclusionListTest, TheListIsStoredSortedByCodePointAsACompactArray) {
    // In UTF-16 the name with U+1F600 goes on with 0xD83D after its slash, which is below 0xFFFD,
    // so comparing the strings unit by unit would swap these two entries.
    workspace().setExclusions({QStringLiteral("type:npm"), QStringLiteral("group:Trash"), QStringLiteral("/b/c"),
                               QStringLiteral("/a"), QStringLiteral("/\U0001F600"), QStringLiteral("/\uFFFD")});
    // U+FFFD comes before U+1F600 by code point, though not by UTF-16 unit.
    EXPECT_EQ(workspace().exclusionJSON(),
              QStringLiteral("[\"/a\",\"/b/c\",\"/\uFFFD\",\"/\U0001F600\",\"group:Trash\",\"type:npm\"]"));
}

TEST_F(ExclusionListTest, AddingToAnUnreadableListKeepsOnlyTheNewEntry) {
    store(QStringLiteral(R"({"not": "a list"})"));
    // The stored object reads as an empty set, so the first call starts a new list in its place.
    // The second call adds a path that is already there and must leave one entry, not two.
    workspace().actions.excludeClean(home.file(QStringLiteral("Library/Caches/x")));
    workspace().actions.excludeClean(home.file(QStringLiteral("Library/Caches/x")));
    EXPECT_EQ(workspace().exclusionJSON(),
              QStringLiteral("[\"%1\"]").arg(home.file(QStringLiteral("Library/Caches/x"))));
}

TEST_F(ExclusionListTest, AnEmptyListExplainsHowEntriesGetThere) {
    window();
    ASSERT_NE(panel(), nullptr);
    auto* empty = panel()->findChild<KestrinText*>(QStringLiteral("exclusionsEmpty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QStringLiteral("Nothing is excluded yet. Use \u201cAlways keep this\u201d on any item in "
                                            "Review, or add a file or folder here."));
    EXPECT_TRUE(shownEntries().isEmpty());
}

TEST_F(ExclusionListTest, EntriesAreListedInOrderAndRemovedWithoutConfirmation) {
    // Stored in the reverse of sorted order, so rows shown in stored order would fail the next
    // check.
    store(QStringLiteral(R"(["type:npm", "group:Developer Tools", "/Users/me/Library/Caches/com.example"])"));
    window();
    EXPECT_EQ(shownEntries(), (QStringList{QStringLiteral("/Users/me/Library/Caches/com.example"),
                                           QStringLiteral("group:Developer Tools"), QStringLiteral("type:npm")}));
    QList<QPushButton*> removes = panel()->findChildren<QPushButton*>(QStringLiteral("Remove exclusion"));
    ASSERT_EQ(removes.size(), 3);
    EXPECT_EQ(Kestrin::buttonRole(removes[1]), ButtonRole::destructive);

    QTest::mouseClick(removes[1], Qt::LeftButton);
    // Widgets dropped with deleteLater() stay children of the panel until this event is delivered,
    // and shownEntries() would still find them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(workspace().pending().has_value());
    EXPECT_EQ(workspace().exclusionJSON(), QStringLiteral(R"(["/Users/me/Library/Caches/com.example","type:npm"])"));
    EXPECT_EQ(shownEntries(),
              (QStringList{QStringLiteral("/Users/me/Library/Caches/com.example"), QStringLiteral("type:npm")}));
}

// Each row's button names the entry it removes, as the row shows it: a
// character that would reorder the name is written out.
TEST_F(ExclusionListTest, EachRemoveButtonIsNamedWithItsEntry) {
    // The stored name holds the real U+202E character, while the button's name must spell it out
    // as six plain characters, a backslash first.
    store(QStringLiteral("[\"/home/ada/Downloads/keep\", \"/home/ada/rtl\u202Egpj.deb\", \"type:npm\"]"));
    window();
    QStringList names;
    for (QPushButton* remove : panel()->findChildren<QPushButton*>(QStringLiteral("Remove exclusion")))
        names.append(remove->accessibleName());
    EXPECT_EQ(names, (QStringList{QStringLiteral("Remove exclusion /home/ada/Downloads/keep"),
                                  QStringLiteral("Remove exclusion /home/ada/rtl\\u202egpj.deb"),
                                  QStringLiteral("Remove exclusion type:npm")}));
}

// "Remove exclusion" that cannot be saved (here a lock that is no file)
// leaves the row where it was, with the keyboard on its button, and says
// why at every try, in the same words too.
TEST_F(ExclusionListTest, ARemovalThatCannotBeSavedLeavesTheRowAndItsFocusAndSaysWhyEachTime) {
    const QStringList entries{QStringLiteral("/h/a"), QStringLiteral("/h/b"), QStringLiteral("/h/c")};
    store(QStringLiteral(R"(["/h/a","/h/b","/h/c"])"));
    ExclusionPanel* list = panel();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    const QString lock = settingsFile() + QStringLiteral(".lock");
    // A named pipe stands where the lock file would go, so every save fails while the list can
    // still be read. It is made only after store(), which has to save the list first.
    ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0644), 0);
    QPushButton* remove = nullptr;
    for (QPushButton* button : list->findChildren<QPushButton*>(QStringLiteral("Remove exclusion")))
        if (button->parentWidget()->accessibleName() == QStringLiteral("/h/b")) remove = button;
    ASSERT_NE(remove, nullptr);
    remove->setFocus(Qt::TabFocusReason);

    for (int attempt = 1; attempt <= 2; ++attempt) {
        // Cleared before each try, so the message found below must come from this try even though
        // its words are the same as the last time.
        workspace().statusLine.set(std::nullopt);
        QTest::keyClick(remove, Qt::Key_Space);
        QCoreApplication::processEvents();
        EXPECT_EQ(shownEntries(), entries) << attempt;
        // Compares the widget itself, not its name: rows rebuilt after the failure would show the
        // same text but lose the button the keyboard was on.
        EXPECT_EQ(window().focusWidget(), remove) << attempt;
        EXPECT_EQ(remove->parentWidget()->accessibleName(), QStringLiteral("/h/b")) << attempt;
        ASSERT_TRUE(workspace().statusLine().has_value()) << attempt;
        EXPECT_TRUE(workspace().statusLine()->startsWith(
            QStringLiteral("/h/b could not be removed from \u201cNever clean\u201d now: ")))
            << workspace().statusLine()->toStdString();
    }
    EXPECT_EQ(workspace().exclusionJSON(), QStringLiteral(R"(["/h/a","/h/b","/h/c"])"));
    QFile::remove(lock);
}

TEST_F(ExclusionListTest, AnItemChosenInThePanelBecomesAnEntryInStandardForm) {
    QDir().mkpath(home.file(QStringLiteral("Movies/Renders")));
    window();
    QTest::mouseClick(panel()->findChild<QPushButton*>(QStringLiteral("Add exclusion")), Qt::LeftButton);
    // The flag and the dialog go together: the click sets browseExclusion() and brings up the
    // chooser, and accepting or cancelling the chooser clears the flag.
    EXPECT_TRUE(workspace().browseExclusion());
    auto* chooser = qobject_cast<QFileDialog*>(window().itemPanel()->dialog());
    ASSERT_NE(chooser, nullptr);
    // A folder is a choice in its own right, not only a place to go into.
    chooser->setDirectory(home.file(QStringLiteral("Movies")));
    chooser->selectFile(home.file(QStringLiteral("Movies/Renders")));
    // QFileDialog declares accept() protected, but it is public in QDialog. The call is virtual,
    // so the file dialog's own version still runs and takes the selection.
    static_cast<QDialog*>(chooser)->accept();
    EXPECT_FALSE(workspace().browseExclusion());
    EXPECT_EQ(workspace().exclusions(), QSet<QString>{home.file(QStringLiteral("Movies/Renders"))});

    // Cancelling adds nothing.
    workspace().browseExclusion.set(true);
    window().itemPanel()->dialog()->reject();
    EXPECT_FALSE(workspace().browseExclusion());
    EXPECT_EQ(workspace().exclusions().size(), 1);
}

// Escape on the file panel that Space opened leaves the keyboard where it
// was: on "Add exclusion", with its ring.
TEST_F(ExclusionListTest, EscapeOnThePanelGivesTheRingBackToAddExclusion) {
    panel();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QWidget* add = find<QWidget>(&window(), QStringLiteral("Add exclusion"));
    ASSERT_NE(add, nullptr);
    // Walks back to the nearest visible control that Tab stops at, passing hidden and click-only
    // widgets, so that the single Tab below lands on "Add exclusion". The ring is then there
    // because of a real key press.
    QWidget* before = add->previousInFocusChain();
    while (!(before->focusPolicy() & Qt::TabFocus) || !before->isVisible()) before = before->previousInFocusChain();
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(add->hasFocus());
    ASSERT_EQ(Kestrin::focusRingTarget(), add);

    QTest::keyClick(add, Qt::Key_Space);
    ASSERT_TRUE(workspace().browseExclusion());
    QDialog* chooser = window().itemPanel()->dialog();
    ASSERT_NE(chooser, nullptr);
    // Until the chooser is active, focusWidget() may still be a control of the window behind it,
    // and Escape would go there.
    ASSERT_TRUE(QTest::qWaitFor([chooser] { return QApplication::activeWindow() == chooser; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(window().itemPanel()->dialog(), nullptr);
    // The window system gives the window back its activation.
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &window(); }));
    EXPECT_FALSE(workspace().browseExclusion());
    EXPECT_EQ(QApplication::focusWidget(), add);
    EXPECT_EQ(Kestrin::focusRingTarget(), add);
}

TEST_F(ExclusionListTest, AChosenPathIsStandardised) {
    struct Case {
        QString chosen;
        QString standard;
    };
    // In the first path "./" drops out, "Renders/.." cancels itself and the trailing slash goes,
    // which leaves /home/me/Movies/Renders. The root keeps its slash, as nothing would be left
    // without it.
    const Case cases[] = {
        {QStringLiteral("/home/me/Movies/./Renders/../Renders/"), QStringLiteral("/home/me/Movies/Renders")},
        {QStringLiteral("/home/me//Movies/clip.mov"), QStringLiteral("/home/me/Movies/clip.mov")},
        {QStringLiteral("/"), QStringLiteral("/")},
    };
    for (const Case& c : cases) EXPECT_EQ(FileImport::standardPath(c.chosen), c.standard) << c.chosen.toStdString();
}

}  // namespace

namespace {

// Tab goes from "Add exclusion" through every entry's "Remove exclusion",
// the entries out of view too, each brought into view, and only then on to
// the settings below the list.
TEST_F(ExclusionListTest, TabReachesEveryRemoveButtonRightAfterAddExclusion) {
    QStringList entries;
    // The leading zero makes sorted order the same as counting order; without it kept-10 would
    // come before kept-2.
    for (int i = 0; i < 40; ++i) entries.append(QStringLiteral("\"/h/kept-%1\"").arg(i, 2, 10, QLatin1Char('0')));
    store(QLatin1Char('[') + entries.join(QLatin1Char(',')) + QLatin1Char(']'));
    ExclusionPanel* list = panel();
    QWidget* add = nullptr;
    ASSERT_NO_FATAL_FAILURE(focusAddExclusion(add));

    QStringList removed;
    QWidget* focus = add;
    // Forty steps visit the forty entries, and the forty-first has to leave the list and end the
    // loop with `focus` on the control after it. If it stayed in the list, `removed` would hold 41
    // names and fail the size check.
    for (int step = 0; step < 41; ++step) {
        QTest::keyClick(focus, Qt::Key_Tab);
        focus = window().focusWidget();
        if (focus->objectName() != QStringLiteral("Remove exclusion")) break;
        removed.append(focus->parentWidget()->accessibleName());
        // Goes through every scroll area around the button, since a button can be in view in an
        // inner area that is itself scrolled out of an outer one.
        for (QWidget* at = focus->parentWidget(); at && !at->isWindow(); at = at->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(at);
            if (!area) continue;
            const QRect shown(focus->mapTo(area->viewport(), QPoint(0, 0)), focus->size());
            EXPECT_TRUE(area->viewport()->rect().contains(shown)) << removed.last().toStdString();
        }
    }
    ASSERT_EQ(removed.size(), 40);
    EXPECT_EQ(removed.first(), QStringLiteral("/h/kept-00"));
    EXPECT_EQ(removed.last(), QStringLiteral("/h/kept-39"));
    EXPECT_FALSE(list->isAncestorOf(focus));
    EXPECT_EQ(focus->accessibleName(), QStringLiteral("Stay Awake keeps"));
}

}  // namespace

namespace {

// Space on "Remove exclusion" hands the keyboard and its ring to the
// "Remove exclusion" of the entry that followed the removed one, of the one
// before it for the last; once none is left, to the setting after the list.
TEST_F(ExclusionListTest, SpaceOnRemoveExclusionHandsTheRingToTheNextEntrysButton) {
    store(QStringLiteral(R"(["/h/a","/h/b","/h/c"])"));
    ExclusionPanel* list = panel();
    QWidget* add = nullptr;
    ASSERT_NO_FATAL_FAILURE(focusAddExclusion(add));
    QTest::keyClick(add, Qt::Key_Tab);
    QTest::keyClick(window().focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(window().focusWidget()->accessibleName(), QStringLiteral("Remove exclusion /h/b"));

    // Starts on the middle entry to meet all three cases: removing /h/b moves on to /h/c, removing
    // /h/c, by then the last, goes back to /h/a, and removing /h/a empties the list.
    for (const char* next : {"Remove exclusion /h/c", "Remove exclusion /h/a", "Stay Awake keeps"}) {
        SCOPED_TRACE(next);
        QTest::keyClick(window().focusWidget(), Qt::Key_Space);
        // Lets posted events run, so the focus read next is the settled one and not that of a row
        // about to go.
        QCoreApplication::processEvents();
        QWidget* focus = window().focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->accessibleName(), QString::fromUtf8(next));
        EXPECT_EQ(Kestrin::focusRingTarget(), focus);
    }
    EXPECT_EQ(workspace().exclusionJSON(), QStringLiteral("[]"));
    EXPECT_FALSE(list->isAncestorOf(window().focusWidget()));
}

}  // namespace
