#include "workspace/row_walk.h"

#include "clean/review/candidate_list.h"
#include "clean/review/clean_review_model.h"
#include "design/focus_ring.h"
#include "pages/software/ruled_rows.h"
#include "tests/clean/review/review_fixtures.h"
#include "workspace/lazy_rows.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr int kCount = 40;

QString itemName(qsizetype index) { return QStringLiteral("item-%1").arg(index, 2, 10, QLatin1Char('0')); }

// A row as the pages make them: a check box that ticks its entry and a
// button that opens it, both named after the entry it shows now. A closed
// entry's row offers neither, as a pinned package's row or one whose
// buttons a running job disabled: its check box is disabled and its button
// hidden. The list shows `entries`, by their numbers, at their places.
class TestRow : public QWidget {
public:
    TestRow(QStringList& ticked, const QSet<qsizetype>& closed, const QList<qsizetype>& entries)
        : check_(new QCheckBox(this)), open_(new QPushButton(this)), closed_(closed), entries_(entries) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(check_);
        layout->addWidget(open_);
        QObject::connect(check_, &QCheckBox::clicked, this, [this, &ticked] { ticked.append(itemName(entry_)); });
    }
    void bind(qsizetype index) {
        entry_ = entries_[index];
        check_->setAccessibleName(QStringLiteral("Select ") + itemName(entry_));
        open_->setAccessibleName(QStringLiteral("Open ") + itemName(entry_));
        check_->setEnabled(!closed_.contains(entry_));
        open_->setVisible(!closed_.contains(entry_));
    }

private:
    QCheckBox* check_;
    QPushButton* open_;
    const QSet<qsizetype>& closed_;
    const QList<qsizetype>& entries_;
    qsizetype entry_ = -1;
};

class TestRuledRows : public RuledRows {
public:
    TestRuledRows(QStringList& ticked, const QSet<qsizetype>& closed, const QList<qsizetype>& entries)
        : RuledRows(36, nullptr), ticked_(ticked), closed_(closed), entries_(entries) {
        setCount(entries_.size());
    }
    // The entries changed: the rows follow.
    void follow() {
        setCount(entries_.size());
        placeRows();
    }

protected:
    QWidget* makeRow() override {
        auto* row = new TestRow(ticked_, closed_, entries_);
        row->setParent(this);
        return row;
    }
    void showRow(QWidget* row, qsizetype index) override { static_cast<TestRow*>(row)->bind(index); }
    QString entryId(qsizetype index) const override { return itemName(entries_[index]); }
    QColor ruleColor() const override { return Qt::gray; }

private:
    QStringList& ticked_;
    const QSet<qsizetype>& closed_;
    const QList<qsizetype>& entries_;
};

// A window with a button before the list and one after it; the list scrolls
// in a view far shorter than its rows.
struct Host {
    QWidget window;
    QPushButton* before = new QPushButton(QStringLiteral("Before"));
    QPushButton* after = new QPushButton(QStringLiteral("After"));
    QStringList ticked;
    // The entries whose rows offer no stop; set before the list is built.
    QSet<qsizetype> closed;
    // The entries the list shows, by number: item-00 to item-39 at first.
    QList<qsizetype> entries;
    std::shared_ptr<const CleanReviewModel> model;
    // The list, and what takes the entry at an index out of it (every one
    // for -1).
    QWidget* list = nullptr;
    std::function<void(qsizetype)> drop;

    Host() {
        for (qsizetype i = 0; i < kCount; ++i) entries.append(i);
    }
    void leave(qsizetype index) {
        if (index < 0)
            entries.clear();
        else
            entries.removeAt(index);
    }
    void place(QWidget* list) {
        before->setAccessibleName(before->text());
        after->setAccessibleName(after->text());
        auto* column = new QVBoxLayout(&window);
        column->addWidget(before);
        column->addWidget(list, 1);
        column->addWidget(after);
        window.resize(420, 320);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // A page that scrolls, with the list inside it below a heading.
    void placeInPage(QWidget* list) {
        auto* area = new QScrollArea;
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->addWidget(new QWidget);
        column->addWidget(list);
        // Room the list leaves as it shrinks goes below it, as on the pages.
        column->addStretch(1);
        area->setWidget(page);
        area->setWidgetResizable(true);
        // Not a stop of its own here, so that Tab goes from the button
        // before the list straight into it.
        area->setFocusPolicy(Qt::NoFocus);
        place(area);
    }
};

struct ListCase {
    const char* lists;
    std::function<void(Host&)> build;
};

void PrintTo(const ListCase& list, std::ostream* out) { *out << list.lists; }

// Makes the row of `index` for a LazyRows.
LazyRows::Make rowMaker(Host& host) {
    return [&host](qsizetype index) -> QWidget* {
        auto* row = new TestRow(host.ticked, host.closed, host.entries);
        row->bind(index);
        return row;
    };
}

// A LazyRows that knows its entries by name, in a page, showing them all.
void placeLazyRows(Host& host, LazyRows* rows) {
    rows->setIdentity([&host](qsizetype index) { return itemName(host.entries[index]); });
    host.placeInPage(rows);
    rows->reset(host.entries.size());
    host.list = rows;
    host.drop = [&host, rows](qsizetype index) {
        host.leave(index);
        rows->reset(host.entries.size());
    };
}

// LazyRows with `bind` as the Analyze list and the "Never clean" list use
// it, without as AI Tools and Updates do; RuledRows as Apps and Startup;
// CandidateList as the Clean review.
const ListCase kCases[] = {
    {"LazyRows that rebinds its rows (Analyze, Never clean)",
     [](Host& host) {
         placeLazyRows(host, new LazyRows(36, rowMaker(host), [](QWidget* row, qsizetype index) {
                           static_cast<TestRow*>(row)->bind(index);
                       }));
     }},
    {"LazyRows that makes its rows anew (AI Tools, Updates)",
     [](Host& host) { placeLazyRows(host, new LazyRows(36, rowMaker(host))); }},
    {"RuledRows (Apps, Startup)",
     [](Host& host) {
         auto* rows = new TestRuledRows(host.ticked, host.closed, host.entries);
         host.placeInPage(rows);
         host.list = rows;
         host.drop = [&host, rows](qsizetype index) {
             host.leave(index);
             rows->follow();
         };
     }},
    {"CandidateList (Clean review)",
     [](Host& host) {
         QList<reviewtest::Item> items;
         for (int i = 0; i < kCount; ++i)
             items.append(reviewtest::Item(QStringLiteral("/h/Downloads/") + itemName(i), CleanGroup::installers,
                                           CleanSafety::safe, 1'000'000 - i));
         CleanReviewInputs inputs;
         inputs.candidates = reviewtest::candidates(items);
         inputs.selected.get = [] { return QSet<QString>(); };
         // The review's rows offer nothing only while a job runs, so all
         // of them at once.
         inputs.busy = !host.closed.isEmpty();
         host.model = std::make_shared<CleanReviewModel>(inputs);
         auto* list = new CandidateList;
         QObject::connect(list, &CandidateList::toggled, list, [&host](const QString& url) {
             host.ticked.append(url.section(QLatin1Char('/'), -1));
         });
         host.place(list);
         // The candidates shown, by their place among the model's.
         const auto shown = [&host] {
             QList<int> rows;
             for (const qsizetype entry : host.entries) rows.append(int(entry));
             return rows;
         };
         list->sync(host.model, shown(), true);
         host.list = list;
         host.drop = [&host, list, shown](qsizetype index) {
             host.leave(index);
             list->sync(host.model, shown(), false);
         };
     }},
};

QWidget* focus(const Host& host) { return host.window.focusWidget(); }

// Lets the layouts of the list's page settle: the page's scroll range
// follows the list's height a few posted events later.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

QString focusName(const Host& host) { return focus(host) ? focus(host)->accessibleName() : QString(); }

// Whether the focused control lies wholly inside the view of every scroll
// area around it.
bool focusInView(const Host& host) {
    QWidget* widget = focus(host);
    if (!widget) return false;
    for (QWidget* at = widget->parentWidget(); at && at != &host.window; at = at->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(at);
        if (!area) continue;
        const QRect shown(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
        if (!area->viewport()->rect().contains(shown)) return false;
    }
    return true;
}

// Whether every scroll area around the focused control leaves room for the
// ring beyond it, except at an end of its range, where there is none to give.
bool ringRoomInView(const Host& host) {
    QWidget* widget = focus(host);
    if (!widget) return false;
    const int reach = Kestrin::focusRingReach();
    for (QWidget* at = widget->parentWidget(); at && at != &host.window; at = at->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(at);
        if (!area) continue;
        const QRect shown(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
        const QScrollBar* bar = area->verticalScrollBar();
        const int above = bar->value() > bar->minimum() ? reach : 0;
        const int below = bar->value() < bar->maximum() ? reach : 0;
        if (shown.top() - above < 0 || shown.bottom() + below > area->viewport()->rect().bottom()) return false;
    }
    return true;
}

// Presses `key` until the focus reaches `end`; gives the names of the check
// boxes it passed, each of them wholly in view, with room for its ring, as it
// took the focus.
QStringList walk(Host& host, Qt::Key key, QWidget* end) {
    QStringList checks;
    for (int step = 0; step < 4 * kCount && focus(host) != end; ++step) {
        QTest::keyClick(focus(host), key);
        QApplication::processEvents();
        if (focusName(host).startsWith(QStringLiteral("Select "))) {
            checks.append(focusName(host));
            EXPECT_TRUE(focusInView(host)) << focusName(host).toStdString();
            EXPECT_TRUE(ringRoomInView(host)) << focusName(host).toStdString();
        }
    }
    EXPECT_EQ(focus(host), end);
    return checks;
}

class RowWalkTable : public testing::TestWithParam<ListCase> {};

// Tab reaches every row, the last one too, each brought into view, and
// then leaves the list for what follows it; Shift+Tab goes back row by row
// to the first and on to what precedes the list.
TEST_P(RowWalkTable, TabAndShiftTabReachEveryRowInOrder) {
    Host host;
    GetParam().build(host);
    settle();
    host.before->setFocus(Qt::TabFocusReason);

    QStringList all;
    for (int i = 0; i < kCount; ++i) all.append(QStringLiteral("Select ") + itemName(i));
    EXPECT_EQ(walk(host, Qt::Key_Tab, host.after), all);

    QStringList back = all;
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(walk(host, Qt::Key_Backtab, host.before), back);
}

// A focused row keeps its entry when the list scrolls it away and brings
// others into view in reused rows: Space then ticks that entry, and Tab
// goes on to the entry after it.
TEST_P(RowWalkTable, AFocusedRowKeepsItsEntryWhileScrolledAway) {
    Host host;
    GetParam().build(host);
    settle();
    host.before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(host.before, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(focusName(host), QStringLiteral("Select ") + itemName(0));

    // A page at a time to the end of the list and back to the middle.
    for (int i = 0; i < 6; ++i) QTest::keyClick(focus(host), Qt::Key_PageDown);
    ASSERT_TRUE(focus(host));
    QTest::keyClick(focus(host), Qt::Key_PageUp);
    QApplication::processEvents();
    // Rows let go are deleted by now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(focusInView(host));
    EXPECT_EQ(focusName(host), QStringLiteral("Select ") + itemName(0));
    QTest::keyClick(focus(host), Qt::Key_Space);
    EXPECT_EQ(host.ticked, QStringList{itemName(0)});

    QTest::keyClick(focus(host), Qt::Key_Tab);
    QTest::keyClick(focus(host), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(focusName(host), QStringLiteral("Select ") + itemName(1));
    EXPECT_TRUE(focusInView(host));
}

// Tabs from the button before the list to the row of `entry` (by number),
// then on to the row's stop `stop` (0 for its first).
void tabTo(Host& host, qsizetype entry, int stop) {
    host.before->setFocus(Qt::TabFocusReason);
    for (int step = 0; step < 4 * kCount && !focusName(host).endsWith(itemName(entry)); ++step) {
        QTest::keyClick(focus(host), Qt::Key_Tab);
        QApplication::processEvents();
    }
    for (int i = 0; i < stop; ++i) QTest::keyClick(focus(host), Qt::Key_Tab);
    QApplication::processEvents();
}

// What the focused control is called, less the entry it is for.
QString controlName(const Host& host) { return focusName(host).section(QLatin1Char(' '), 0, -2); }

// When the focused row's entry leaves the list, the focus goes to the same
// control of the row now at its place (the next entry's; the one before's
// for the last); when another entry leaves, it stays with its own entry;
// when none is left, it goes on to what follows the list. After a key the
// ring goes along and the row taking the focus comes into view; after a
// click no ring shows and nothing scrolls.
TEST_P(RowWalkTable, TheFocusOfARowWhoseEntryGoesGoesToTheRowNowAtItsPlace) {
    Kestrin::installFocusRing();
    struct Case {
        const char* what;
        qsizetype focused;  // the entry whose row has the focus
        int stop;           // which of the row's controls
        qsizetype dropped;  // the index of the entry that leaves; -1 for all
        qsizetype expected; // the entry whose row takes the focus; -1 for none
        bool click;
    };
    const Case cases[] = {
        {"its own entry leaves", 5, 0, 5, 6, false},
        {"its own entry leaves, the focus on the row's second control", 5, 1, 5, 6, false},
        {"its own entry, the last one, leaves", kCount - 1, 0, kCount - 1, kCount - 2, false},
        {"an entry above it leaves", 5, 0, 2, 5, false},
        {"its own entry leaves after a click", 5, 0, 5, 6, true},
        {"every entry leaves", 5, 0, -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host host;
        GetParam().build(host);
        settle();
        tabTo(host, c.focused, c.stop);
        ASSERT_TRUE(focusName(host).endsWith(itemName(c.focused))) << focusName(host).toStdString();
        const QString control = controlName(host);
        if (c.click) QTest::mouseClick(focus(host), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        ASSERT_EQ(Kestrin::focusRingTarget(), c.click ? nullptr : focus(host));
        QScrollBar* bar = host.window.findChild<QAbstractScrollArea*>()->verticalScrollBar();
        const int scrolled = bar->value();

        host.drop(c.dropped);
        QApplication::processEvents();
        if (c.expected < 0) {
            EXPECT_EQ(focus(host), host.after);
        } else {
            EXPECT_EQ(focusName(host), control + QLatin1Char(' ') + itemName(c.expected));
            EXPECT_TRUE(focusInView(host));
        }
        EXPECT_EQ(Kestrin::focusRingTarget(), c.click ? nullptr : focus(host));
        if (c.click) {
            EXPECT_EQ(bar->value(), scrolled);
        }
    }
}

// The scroll bar of the view the list scrolls in.
QScrollBar* viewBar(Host& host) { return host.window.findChild<QAbstractScrollArea*>()->verticalScrollBar(); }

// A list none of whose rows offers a stop now (every button disabled while
// a job runs) is passed at once both ways, and nothing scrolls: no row is
// brought into view on the way.
TEST_P(RowWalkTable, AListWhoseRowsOfferNoStopIsPassedWithoutScrolling) {
    Host host;
    for (qsizetype i = 0; i < kCount; ++i) host.closed.insert(i);
    GetParam().build(host);
    settle();
    QScrollBar* bar = viewBar(host);
    bar->setValue(bar->maximum() / 2);
    const int middle = bar->value();
    ASSERT_GT(middle, bar->minimum());

    host.before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(host.before, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(focus(host), host.after);
    EXPECT_EQ(bar->value(), middle);

    QTest::keyClick(host.after, Qt::Key_Backtab);
    QApplication::processEvents();
    EXPECT_EQ(focus(host), host.before);
    EXPECT_EQ(bar->value(), middle);
}

const auto caseName = [](const auto& info) {
    return std::string(info.param.lists).substr(0, std::string(info.param.lists).find(' ')) + "_" +
           std::to_string(info.index);
};

INSTANTIATE_TEST_SUITE_P(Lists, RowWalkTable, testing::ValuesIn(kCases), caseName);

// The lists whose rows each decide what they offer: all but the review,
// whose rows close only all together.
class RowWalkByRow : public testing::TestWithParam<ListCase> {};

// Rows without a stop, the first, two in the middle and the last, are
// passed over both ways; only the rows that take the focus come into view,
// so the view stops at the last (first) row with a stop as the focus
// leaves the list.
TEST_P(RowWalkByRow, TabAndShiftTabPassOverRowsWithoutAStop) {
    Host host;
    host.closed = {0, 19, 20, kCount - 1};
    GetParam().build(host);
    settle();
    QScrollBar* bar = viewBar(host);
    host.before->setFocus(Qt::TabFocusReason);

    QStringList open;
    for (int i = 0; i < kCount; ++i)
        if (!host.closed.contains(i)) open.append(QStringLiteral("Select ") + itemName(i));
    EXPECT_EQ(walk(host, Qt::Key_Tab, host.after), open);
    EXPECT_LT(bar->value(), bar->maximum());

    QStringList back = open;
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(walk(host, Qt::Key_Backtab, host.before), back);
    EXPECT_GT(bar->value(), bar->minimum());
}

// Coming in through the door starts at the first row in view with a stop,
// else at the nearest one below the view; Shift+Tab at the last one in
// view, else at the nearest one above it, on its last stop.
TEST_P(RowWalkByRow, TheDoorLeadsToTheNearestRowWithAStopTheWayTheFocusGoes) {
    Host host;
    for (qsizetype i = 10; i < 30; ++i) host.closed.insert(i);
    GetParam().build(host);
    settle();
    QScrollBar* bar = viewBar(host);
    // The view from row 12 down, all of it closed rows.
    auto* area = qobject_cast<QScrollArea*>(host.window.findChild<QAbstractScrollArea*>());
    ASSERT_TRUE(area);
    const int row12 = host.list->mapTo(area->widget(), QPoint(0, 12 * host.list->height() / kCount)).y();

    bar->setValue(row12);
    host.before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(host.before, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(focusName(host), QStringLiteral("Select ") + itemName(30));
    EXPECT_TRUE(focusInView(host));

    bar->setValue(row12);
    host.after->setFocus(Qt::BacktabFocusReason);
    QTest::keyClick(host.after, Qt::Key_Backtab);
    QApplication::processEvents();
    EXPECT_EQ(focusName(host), QStringLiteral("Open ") + itemName(9));
    EXPECT_TRUE(focusInView(host));
}

INSTANTIATE_TEST_SUITE_P(Lists, RowWalkByRow, testing::ValuesIn(std::begin(kCases), std::end(kCases) - 1), caseName);

}  // namespace
