#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

// The keyboard's way through a list whose rows exist only while in view.
//
// Rows made as the list scrolls would join the end of the window's Tab
// order, and the rows not made yet could not be reached at all. So the
// controls of the rows are stops that only this walk reaches, and the list
// keeps one stop of its own where it stands in the window's order, a door
// without size. Tab and Shift+Tab go through a row's controls, then on to the
// next row (or back to the one before), which is brought into view, and so
// made, before it takes the focus. A row without a stop (nothing in it to
// press, or all of it disabled) is passed over without being brought into
// view; past the last row with a stop (or before the first) the focus
// leaves the list for what follows (or precedes) it in the window, and the
// view stays where it was. Coming in through the door, the walk starts at
// the first row wholly in view that has a stop, or at the last one when
// going backwards, else at the nearest such row beyond the view the way it
// goes; with none in view, at the row with a stop nearest to the view.
//
// When a control of the rows goes (its entry leaves the list, or it is
// hidden or disabled), the focus goes on in the same order: to the same
// control of the row now holding its entry, else of the row now at its
// place (the next; the one before for the last), else to the next stop
// the walk reaches, else to the one before, and only then out of the list.
class RowWalk {
public:
    struct Rows {
        std::function<qsizetype()> count;
        // The index that a row shows, or -1 for a row shown for none.
        std::function<qsizetype(const QWidget* row)> indexOf;
        // Brings the row of `index` into view, made and bound, and gives it.
        std::function<QWidget*(qsizetype index)> reveal;
        // The first and the last index wholly in view; -1, -1 when none is.
        std::function<std::pair<qsizetype, qsizetype>()> inView;
        // Whether the row of `index` has a stop, told without scrolling:
        // from its row where it is made, else from one made or bound for it
        // out of sight (see offersStop).
        std::function<bool(qsizetype index)> hasStop;
        // The row of `index` where it is made now, without scrolling; none
        // where it is not.
        std::function<QWidget*(qsizetype index)> made;
    };

    // Where the focus stood in the rows: the index of its row, and which
    // of the row's stops (counted whether they can take it or not).
    struct Spot {
        qsizetype index = -1;
        qsizetype stop = 0;
    };

    // `list` is the widget whose focusNextPrevChild() calls tab(); the rows
    // are children of `rowParent` (the list itself, or its viewport).
    RowWalk(QWidget* list, QWidget* rowParent, Rows rows);
    ~RowWalk();
    RowWalk(const RowWalk&) = delete;
    RowWalk& operator=(const RowWalk&) = delete;

    // Moves the focus on from a control of the rows; false when the focus is
    // elsewhere or can no longer stay where it is (Qt is handing it on from
    // a control being hidden or disabled), for the list's base class.
    bool tab(bool next) const;

    // Turns the Tab stops of a row just made into stops of the walk only.
    static void adopt(QWidget* row);
    // Whether `row`, shown or not, holds a stop that could take the focus
    // once it is in view: itself or a control of it, enabled and not hidden.
    static bool offersStop(QWidget* row);
    // The row of `rowParent` holding `widget`, or none.
    QWidget* rowOf(const QWidget* widget) const;
    // The row that holds the focus of the list's window, or none.
    QWidget* focused() const;
    // Whether `row` holds the focus of its window.
    static bool holdsFocus(const QWidget* row);
    // For a row about to show another entry or to go: when it holds the
    // focus, notes where, and lets the door hold it (with the ring, if it
    // showed) until handOn().
    std::optional<Spot> setAside(QWidget* row) const;
    // Once the rows show their entries anew, gives the focus set aside to
    // the same control of the row of `index` (the row now holding its
    // entry, or the one now at its place; -1 for none), else on as from
    // there. The row is brought into view only after a key.
    void handOn(const Spot& spot, qsizetype index) const;
    // Puts the door at `y` of the list: amid the part in view, else at the
    // edge nearest to the view, the last row's when the list lies above it.
    void placeDoor(int y, bool listAbove);

    QWidget* door() const { return door_; }

private:
    bool enter(bool next) const;
    // The stop the walk starts at from the door; none when no row offers one.
    QWidget* entry(bool next, bool scroll) const;
    // The stop after `from` (a control of a row) or before it, within its
    // row, then in the rows onward; none past the last (first) one.
    QWidget* stopAfter(QWidget* from, bool next, bool scroll) const;
    // The first stop of the first row with a stop from `from` on, stepping
    // by `step` (its last when not `next`). Without `scroll`, only rows made
    // now are looked at, and the search ends at the first one not made.
    QWidget* stopFrom(qsizetype from, qsizetype step, bool next, bool scroll) const;
    // The row of `index` where it is made and in view, whole or in part.
    QWidget* inSight(qsizetype index) const;
    bool leave(bool next) const;

    QWidget* list_;
    QWidget* rowParent_;
    Rows rows_;
    QWidget* door_;
    bool listAbove_ = false;
};
