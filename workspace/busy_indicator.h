#pragma once

#include "design/kestrin_tokens.h"

#include <QTimer>
#include <QWidget>

// The small indeterminate progress indicator: a ring of fading spokes that
// turns while shown. Its accessible name is "Working".
class BusyIndicator : public QWidget {
    Q_OBJECT

public:
    static constexpr int side = 16;

    explicit BusyIndicator(Kestrin::ColorToken colour, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {side, side}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Kestrin::ColorToken colour_;
    QTimer timer_;
    int step_ = 0;
};
