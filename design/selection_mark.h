#pragma once

#include "design/selection_state.h"

#include <QWidget>

// The 16-point check box of the system, drawn for one state. It speaks
// nothing to accessibility: the selection button around it does.
class SelectionMark : public QWidget {
    Q_OBJECT

public:
    static constexpr int side = 16;

    explicit SelectionMark(SelectionState state, QWidget* parent = nullptr);

    SelectionState state() const { return state_; }
    void setState(SelectionState state);

    QSize sizeHint() const override { return {side, side}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SelectionState state_;
};
