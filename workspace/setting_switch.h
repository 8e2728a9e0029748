#pragma once

#include <QAbstractButton>

// An on/off switch without a visible label: a rounded track with a knob,
// in the accent colour while on. The hidden label is its accessible name.
class SettingSwitch : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int trackWidth = 36;
    static constexpr int trackHeight = 20;

    explicit SettingSwitch(const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {trackWidth, trackHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
