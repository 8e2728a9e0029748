#pragma once

#include "design/selection_state.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

// Makes any face (as a rule a SelectionMark) into a large toggle button: at
// least 44 x 44 points, the whole rectangle responding, the face centred,
// no fill, border or margin of its own. The page keeps the selection: it
// performs the toggle in the action and then passes the new state.
class SelectionButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int minimumSide = 44;

    // `title` is the accessibility label, used as given. A button with no
    // state is no check box: enabled, with an empty accessibility value.
    // The button takes `content` as its child.
    SelectionButton(const QString& title, std::optional<SelectionState> state, std::function<void()> action,
                    QWidget* content, QWidget* parent = nullptr);

    // The common case: a button whose face is a SelectionMark of the same state.
    static SelectionButton* withMark(const QString& title, SelectionState state, std::function<void()> action,
                                     QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    // A button re-used for another item takes that item's title (and the
    // object and accessible names that follow it).
    void setTitle(const QString& title);
    std::optional<SelectionState> state() const { return state_; }
    QWidget* content() const { return content_; }

    // Sets the state of the button, and of its face when that is a mark.
    void setState(std::optional<SelectionState> state);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    std::optional<SelectionState> state_;
    QWidget* content_;
};
