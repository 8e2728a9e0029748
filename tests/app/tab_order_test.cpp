// Tab goes through every page and landing of the window in the order its
// layout shows them: the blocks of a column top to bottom, the items of a
// row leading to trailing, each block's stops together; a scroll area that
// is a stop before what it scrolls; a list's door standing for its rows.
// Every page is walked, also when seen again, so that a page added later,
// or a part of one made anew on its return, is held to it too.

#include "app/app_views.h"
#include "tests/tools/shell_gallery/analyze_scenes.h"
#include "tests/tools/shell_gallery/clean_review_scenes.h"
#include "tests/tools/shell_gallery/optimize_scenes.h"
#include "tests/tools/shell_gallery/startup_scenes.h"
#include "tests/tools/shell_gallery/updates_scenes.h"
#include "tests/workspace/shell_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QBoxLayout>
#include <QGridLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A stop as Qt's Tab takes one.
bool isStop(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && widget->isEnabled() &&
           widget->isVisibleTo(widget->window());
}

// The widgets of `layout`, nested layouts opened, in the order it places them.
void laidOut(QLayout* layout, QList<QWidget*>& widgets) {
    struct Placed {
        QLayoutItem* item;
        int row;
        int column;
    };
    QList<Placed> items;
    for (int i = 0; i < layout->count(); ++i) {
        int row = i;
        int column = 0;
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            int rowSpan = 0;
            int columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        }
        items.append({layout->itemAt(i), row, column});
    }
    std::stable_sort(items.begin(), items.end(), [](const Placed& a, const Placed& b) {
        return std::tie(a.row, a.column) < std::tie(b.row, b.column);
    });
    if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
        if (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop)
            std::reverse(items.begin(), items.end());
    }
    for (const Placed& placed : items) {
        if (QWidget* widget = placed.item->widget())
            widgets.append(widget);
        else if (QLayout* inner = placed.item->layout())
            laidOut(inner, widgets);
    }
}

// The children of `widget` as they are shown: those of its layout in its
// order, then those it places itself, top to bottom and leading to trailing.
QList<QWidget*> childrenInOrder(QWidget* widget) {
    QList<QWidget*> laid;
    if (widget->layout()) laidOut(widget->layout(), laid);
    QList<QWidget*> placed;
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && !laid.contains(child)) placed.append(child);
    std::stable_sort(placed.begin(), placed.end(), [](const QWidget* a, const QWidget* b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    laid.removeIf([widget](const QWidget* child) { return child->parentWidget() != widget; });
    return laid + placed;
}

// The stops of `widget` and of everything in it, in the layout's order.
void stopsInLayoutOrder(QWidget* widget, QList<QWidget*>& stops) {
    if (!widget->isVisibleTo(widget->window())) return;
    if (isStop(widget)) stops.append(widget);
    for (QWidget* child : childrenInOrder(widget)) stopsInLayoutOrder(child, stops);
}

// A control of a list's row stands for the list: its door. The choices of
// an exclusive group are one stop, as Qt's Tab takes them (the arrow keys
// move among them): its first button stands for them.
QWidget* standingFor(QWidget* stop) {
    if (auto* button = qobject_cast<QAbstractButton*>(stop); button && button->group() && button->group()->exclusive())
        return button->group()->buttons().first();
    for (QWidget* at = stop; at && !at->isWindow(); at = at->parentWidget())
        if (auto* door = at->findChild<QWidget*>(QStringLiteral("rowDoor"), Qt::FindDirectChildrenOnly);
            door && door != stop)
            return door;
    return stop;
}

// The stops as they stand, each once where it comes up again at once.
QList<QWidget*> standing(const QList<QWidget*>& stops) {
    QList<QWidget*> stand;
    for (QWidget* stop : stops)
        if (QWidget* standIn = standingFor(stop); stand.isEmpty() || stand.last() != standIn) stand.append(standIn);
    return stand;
}

QString describe(const QList<QWidget*>& stops) {
    QStringList names;
    for (const QWidget* stop : stops) {
        QString name = stop->accessibleName();
        if (name.isEmpty()) name = stop->objectName();
        names.append(QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(stop->metaObject()->className()), name));
    }
    return names.join(QStringLiteral("\n"));
}

struct Scene {
    std::string name;
    std::function<void(Workspace&)> arrange;
};

void PrintTo(const Scene& scene, std::ostream* out) { *out << scene.name; }

// The pages that one tab of the navigation bar stands for: the software
// section's three, each other page alone.
std::vector<Page> sectionOf(Page page) {
    const std::vector<Page> software{Page::apps, Page::packages, Page::startup};
    if (std::find(software.begin(), software.end(), page) != software.end()) return software;
    return {page};
}

void settle(Workspace& ws) {
    EXPECT_TRUE(QTest::qWaitFor([&ws] { return !ws.busy(); }, 5000));
    QApplication::processEvents();
}

// `scene` left for `other` once it has shown, then shown again: what a page
// makes anew on its return stands where it stood on the first visit.
Scene seenAgain(const Scene& scene, Page other) {
    return {scene.name + "AgainAfter" + rawValue(other).remove(u' ').toStdString(),
            [arrange = scene.arrange, other](Workspace& ws) {
                arrange(ws);
                settle(ws);
                const Page page = ws.page();
                ws.navigate(other);
                settle(ws);
                ws.navigate(page);
            }};
}

// `scene` of `page` seen again after every other page of its section and
// after a page of another section.
void addSeenAgain(std::vector<Scene>& again, const Scene& scene, Page page) {
    const std::vector<Page> section = sectionOf(page);
    for (const Page other : section)
        if (other != page) again.push_back(seenAgain(scene, other));
    const Page elsewhere = *std::find_if(allPages.begin(), allPages.end(), [&section](Page other) {
        return std::find(section.begin(), section.end(), other) == section.end();
    });
    again.push_back(seenAgain(scene, elsewhere));
}

// Every page as it first shows (the landings of Clean, Analyze, AI Tools
// and Optimize among them), then the pages with their lists and results;
// then each of these seen again.
std::vector<Scene> scenes() {
    std::vector<Scene> all;
    std::vector<Scene> again;
    for (const Page page : allPages) {
        all.push_back({rawValue(page).remove(u' ').toStdString(), [page](Workspace& ws) { ws.navigate(page); }});
        addSeenAgain(again, all.back(), page);
    }
    const std::vector<std::pair<Page, Scene>> filled{
        {Page::clean, {"CleanAfterAScan", [](Workspace& ws) { ws.cleanReport.set(CleanReviewScenes::fullReport()); }}},
        {Page::clean,
         {"CleanReview", [](Workspace& ws) { CleanReviewScenes::openReview(ws, CleanReviewScenes::fullReport()); }}},
        {Page::analyze, {"AnalyzeWithItsMap", [](Workspace& ws) { AnalyzeScenes::analyze(ws, true); }}},
        {Page::analyze, {"AnalyzeList", [](Workspace& ws) { AnalyzeScenes::analyze(ws, false); }}},
        {Page::ai, {"AiToolsWithChats", AnalyzeScenes::aiTools}},
        // A new measurement makes the storage rows again.
        {Page::ai,
         {"AiToolsMeasuredAgain",
          [](Workspace& ws) {
              AnalyzeScenes::aiTools(ws);
              DiskReport again = *ws.aiReport();
              again.entries.removeLast();
              ws.aiReport.set(again);
          }}},
        {Page::optimize, {"OptimizeAfterARun", OptimizeScenes::afterRun}},
        {Page::startup, {"StartupWithItems", StartupScenes::startup}},
        {Page::packages, {"UpdatesWithPackages", UpdatesScenes::updates}},
    };
    for (const auto& [page, scene] : filled) {
        all.push_back(scene);
        addSeenAgain(again, scene, page);
    }
    all.insert(all.end(), again.begin(), again.end());
    return all;
}

class TabOrder : public shelltest::ShellTest, public testing::WithParamInterface<Scene> {};

// Presses `key` from `start` until the focus is back on it; gives the stops
// it passed, each once, as they stand (see standingFor).
QList<QWidget*> goRound(QWidget* window, QWidget* start, Qt::Key key) {
    start->setFocus(key == Qt::Key_Tab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    QList<QWidget*> walked{start};
    for (int step = 0; step < 2000; ++step) {
        QWidget* focus = window->focusWidget();
        if (!focus) {
            ADD_FAILURE() << "the focus went nowhere after " << describe(walked).toStdString();
            break;
        }
        QTest::keyClick(focus, key);
        QApplication::processEvents();
        focus = window->focusWidget();
        if (focus == start) break;
        if (focus && standingFor(focus) != walked.last()) walked.append(standingFor(focus));
    }
    EXPECT_EQ(window->focusWidget(), start);
    return walked;
}

// From the first stop of the window, Tab goes round every stop once, in
// the layout's order, and back to where it started; Shift+Tab the other
// way round.
TEST_P(TabOrder, FollowsTheLayout) {
    WorkspaceWindow& window = this->window(appViews().pages);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    GetParam().arrange(workspace());
    ASSERT_TRUE(waitUntilIdle());
    QApplication::processEvents();

    QList<QWidget*> laidOutStops;
    stopsInLayoutOrder(&window, laidOutStops);
    QList<QWidget*> expected = standing(laidOutStops);
    ASSERT_FALSE(expected.isEmpty());
    QWidget* start = expected.first();

    const QList<QWidget*> forwards = goRound(&window, start, Qt::Key_Tab);
    // A list whose rows offer nothing now is passed, its door unseen; one
    // with a row in view that offers a stop is not.
    expected.removeIf([&forwards](QWidget* stop) {
        if (stop->objectName() != QStringLiteral("rowDoor") || forwards.contains(stop)) return false;
        const QList<QWidget*> inList = stop->parentWidget()->findChildren<QWidget*>();
        return std::none_of(inList.begin(), inList.end(), [](const QWidget* widget) {
            return widget->property("velmoretRowStop").toBool() && widget->isEnabled() &&
                   widget->isVisibleTo(widget->window());
        });
    });
    EXPECT_EQ(describe(forwards).toStdString(), describe(expected).toStdString());

    QList<QWidget*> backwards = goRound(&window, start, Qt::Key_Backtab);
    std::reverse(backwards.begin() + 1, backwards.end());
    EXPECT_EQ(describe(backwards).toStdString(), describe(expected).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Window, TabOrder, testing::ValuesIn(scenes()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
