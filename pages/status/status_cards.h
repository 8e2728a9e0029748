#pragma once

#include "services/system_sample.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class ElidedText;
class FittingText;
class KestrinText;
class MeterBar;
class Monitor;
class QVBoxLayout;
class Sparkline;

// The health card: the score with its label and bar, what pulls it down,
// the uptime and the zombie processes.
class HealthCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int cardWidth = 300;
    // Label and bar turn from the warning look to the good one here.
    static constexpr int goodScore = 65;

    explicit HealthCard(QWidget* parent = nullptr);

    void show(const SystemSample& sample, std::optional<double> cpu, std::optional<DiskRates> diskIO);
    using QWidget::show;

private:
    KestrinText* score_;
    KestrinText* label_;
    MeterBar* bar_;
    QVBoxLayout* factors_;
    KestrinText* uptime_;
    KestrinText* zombies_;
};

// One line of the readings: title, value, detail and a graphic slot.
class ReadingRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int rowHeight = 44;
    static constexpr int titleWidth = 72;
    static constexpr int valueWidth = 130;
    static constexpr int graphicWidth = 120;

    // `graphic` may be null (an empty slot).
    ReadingRow(const QString& title, QWidget* graphic, QWidget* parent = nullptr);

    void setTexts(const QString& value, const QString& detail);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FittingText* value_;
    ElidedText* detail_;
};

// The seven readings: CPU, GPU, Memory, Disk, Network, Battery and Fans.
class ReadingsPanel : public QWidget {
    Q_OBJECT

public:
    explicit ReadingsPanel(QWidget* parent = nullptr);

    void show(const Monitor& monitor, const SystemSample& sample, int activeProcessors);
    using QWidget::show;

    MeterBar* diskBar() const { return diskBar_; }

private:
    ReadingRow* cpu_;
    ReadingRow* gpu_;
    ReadingRow* memory_;
    ReadingRow* disk_;
    ReadingRow* network_;
    ReadingRow* battery_;
    Sparkline* cpuLine_;
    Sparkline* gpuLine_;
    Sparkline* downloadLine_;
    MeterBar* memoryBar_;
    MeterBar* diskBar_;
    MeterBar* batteryBar_;
};
