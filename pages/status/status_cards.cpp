/*
 * Builds the health card and the panel of readings, and fills both from the monitor's samples. The
 * constructors lay out widgets with empty texts, and each show call then writes the current
 * figures into them, so the widgets last from sample to sample. The exception is the list of
 * health factors, which is rebuilt each time because its length varies. Wording comes from
 * StatusTexts; the choice of colours and the scaling of the bars to fractions are made here.
 */
#include "pages/status/status_cards.h"

#include "design/kestrin_eyebrow.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_panel.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"
#include "pages/status/status_graphics.h"
#include "pages/status/status_texts.h"
#include "services/byte_count.h"
#include "services/monitor.h"
#include "workspace/elided_text.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

using Kestrin::Family::geist;
using Kestrin::Family::geistMono;
using Kestrin::Family::silkscreen;

constexpr int kCardPadding = 18;
// A share of the disk in use, from 0 to 1, and inclusive: at exactly 0.9 the bar is already
// orange.
constexpr double kDiskWarning = 0.9;

// The row is returned without a parent; the layout it is added to gives it one. The name takes all
// the spare width, which pushes the points to the trailing edge.
QWidget* factorRow(const StatusTexts::FactorRow& factor) {
    auto* row = new RuledRow;
    row->setObjectName(QStringLiteral("health.factor"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 7, 0, 7);
    layout->addWidget(namedText({}, factor.name, Kestrin::font(geist, 12), Kestrin::text), 1);
    layout->addWidget(namedText({}, factor.points, Kestrin::font(geistMono, 12, QFont::DemiBold), Kestrin::warning));
    return row;
}

}  // namespace

HealthCard::HealthCard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("healthCard"));
    setFixedWidth(cardWidth);
    Kestrin::kestrinPanel(this);
    setToolTip(QStringLiteral("The score starts at 100 and loses points for CPU, memory, memory pressure, disk, disk "
                              "I/O, battery and uptime."));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    column->setSpacing(0);
    column->addWidget(new KestrinEyebrow(QStringLiteral("Health")));

    score_ = namedText(QStringLiteral("health.score"), QString(), Kestrin::font(geistMono, 64, QFont::DemiBold),
                       Kestrin::text);
    label_ = namedText(QStringLiteral("health.label"), QString(), Kestrin::font(silkscreen, 18), Kestrin::link);
    // Both stand on one baseline: the label is lifted by the difference of
    // the two fonts' descents.
    label_->setContentsMargins(
        0, 0, 0, std::max(0, QFontMetrics(score_->font()).descent() - QFontMetrics(label_->font()).descent()));
    auto* scoreRow = new QHBoxLayout;
    scoreRow->setSpacing(10);
    // Both are aligned to the bottom, which the label's lift relies on. If the score's font had a
    // descent of 14 and the label's 4, the label would get a bottom margin of 10.
    scoreRow->addWidget(score_, 0, Qt::AlignBottom);
    scoreRow->addWidget(label_, 0, Qt::AlignBottom);
    scoreRow->addStretch(1);
    column->addLayout(scoreRow);

    column->addSpacing(14);
    bar_ = new MeterBar(Kestrin::fixed(Kestrin::blue()), 7);
    bar_->setObjectName(QStringLiteral("health.bar"));
    column->addWidget(bar_);
    column->addSpacing(14);

    // The factors have a layout of their own, so show can empty it without touching the fixed
    // widgets above and below.
    factors_ = new QVBoxLayout;
    factors_->setSpacing(0);
    column->addLayout(factors_);

    column->addSpacing(12);
    uptime_ = namedText(QStringLiteral("health.uptime"), QString(), Kestrin::font(geistMono, 11), Kestrin::copy);
    column->addWidget(uptime_);
    column->addSpacing(4);
    zombies_ = namedText(QStringLiteral("health.zombies"), QString(), Kestrin::font(geistMono, 11), Kestrin::copy);
    zombies_->setWrapping(true);
    column->addWidget(zombies_);
    column->addStretch(1);
}

// The CPU load and disk rates are passed in beside the sample and may be absent; the sample works
// out the score from them. Everything that depends on the score is set on each call, so a card
// that turned to the warning colour goes back once the score recovers.
void HealthCard::show(const SystemSample& sample, std::optional<double> cpu, std::optional<DiskRates> diskIO) {
    const HealthScore health = sample.health(cpu, diskIO);
    // A score equal to goodScore still counts as good.
    const bool good = health.score >= goodScore;
    score_->setText(QString::number(health.score));
    label_->setText(health.label);
    label_->setColour(good ? Kestrin::ColorToken(Kestrin::link) : Kestrin::ColorToken(Kestrin::warning));
    // The score is out of 100 and the bar takes a fraction, so 85 fills 0.85 of it.
    bar_->setFraction(health.score / 100.0);
    bar_->setColour(Kestrin::fixed(good ? Kestrin::blue() : Kestrin::orange()));

    // takeAt only detaches the item from the layout. The widget would stay on the card as its
    // child, and deleting the item does not delete it, so both are deleted. The line shown when
    // there are no factors sits in the same layout and goes the same way.
    while (QLayoutItem* item = factors_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<StatusTexts::FactorRow> rows = StatusTexts::healthFactorRows(health.factors);
    // Rows added to a card on screen are shown at once, not on the next pass
    // of the event loop.
    for (const StatusTexts::FactorRow& row : rows) {
        QWidget* line = factorRow(row);
        factors_->addWidget(line);
        line->show();
    }
    // Without factors the space would be blank, so one sentence takes the place of the rows.
    if (rows.isEmpty()) {
        KestrinText* calm = namedText(QStringLiteral("health.calm"), QStringLiteral("Nothing is pulling the score down."),
                                      Kestrin::font(geist, 12), Kestrin::copy);
        calm->setWrapping(true);
        factors_->addWidget(calm);
        calm->show();
    }

    uptime_->setText(StatusTexts::uptimeText(sample.uptime));
    const std::optional<QString> zombies = StatusTexts::zombieLine(sample);
    zombies_->setText(zombies.value_or(QString()));
    // Hidden when there is no line to show, so that the layout keeps no room for it; the text is
    // emptied as well, and no old count stays behind.
    zombies_->setVisible(zombies.has_value());
}

// Lays out title, value, detail and graphic from left to right. All but the detail have fixed
// widths, so the columns line up from one row to the next and the detail takes what is left.
ReadingRow::ReadingRow(const QString& title, QWidget* graphic, QWidget* parent) : QWidget(parent) {
    // Set first, because the names of the value and the detail are built from it. It uses the
    // title as given: "Disk" makes "reading.Disk" and "reading.Disk.value", although the row shows
    // DISK.
    setObjectName(QStringLiteral("reading.") + title);
    setFixedHeight(rowHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kCardPadding, 0, kCardPadding, 0);
    row->setSpacing(16);

    KestrinText* heading = namedText({}, title.toUpper(), Kestrin::font(geistMono, 11, QFont::DemiBold), Kestrin::copy);
    heading->setFixedWidth(titleWidth);
    row->addWidget(heading, 0, Qt::AlignVCenter);

    value_ = new FittingText(QString(), Kestrin::font(geist, 17, QFont::Bold), Kestrin::text, 0.7);
    value_->setObjectName(objectName() + QStringLiteral(".value"));
    value_->setFixedWidth(valueWidth);
    row->addWidget(value_, 0, Qt::AlignVCenter);

    detail_ = new ElidedText(QString(), Kestrin::font(geistMono, 11), Kestrin::copy, Qt::ElideRight);
    detail_->setObjectName(objectName() + QStringLiteral(".detail"));
    row->addWidget(detail_, 1, Qt::AlignVCenter);

    // The slot keeps its width even when it is empty, so the detail of a row without a graphic
    // ends where the others do.
    auto* slot = new QWidget;
    slot->setFixedWidth(graphicWidth);
    auto* slotLayout = new QVBoxLayout(slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    // A null graphic is allowed and leaves the slot empty, as in the Fans row.
    if (graphic) slotLayout->addWidget(graphic, 0, Qt::AlignVCenter);
    row->addWidget(slot);
}

void ReadingRow::setTexts(const QString& value, const QString& detail) {
    value_->setText(value);
    detail_->setText(detail);
}

void ReadingRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A rule one point high along the top edge, which separates the row from whatever stands above
    // it.
    painter.fillRect(QRect(0, 0, width(), 1), Kestrin::rule(Kestrin::schemeOf(this)));
}

ReadingsPanel::ReadingsPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("readings"));
    Kestrin::kestrinPanel(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* eyebrow = new KestrinEyebrow(QStringLiteral("Readings"));
    auto* eyebrowBox = new QVBoxLayout;
    eyebrowBox->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, 0);
    eyebrowBox->addWidget(eyebrow);
    column->addLayout(eyebrowBox);

    // The CPU and GPU lines are given 100 as their maximum because their values are percentages. A
    // download rate has no such ceiling, so its line is given none.
    const auto sparkline = [](std::optional<double> maximum) {
        auto* line = new Sparkline(Kestrin::link, maximum);
        line->setFixedHeight(20);
        return line;
    };
    const auto bar = [] { return new MeterBar(Kestrin::fixed(Kestrin::blue()), 7); };
    cpuLine_ = sparkline(100);
    gpuLine_ = sparkline(100);
    downloadLine_ = sparkline(std::nullopt);
    memoryBar_ = bar();
    diskBar_ = bar();
    // Only this bar gets a name of its own; it is also the only one whose colour show changes.
    diskBar_->setObjectName(QStringLiteral("reading.Disk.bar"));
    batteryBar_ = bar();

    cpu_ = new ReadingRow(QStringLiteral("CPU"), cpuLine_);
    gpu_ = new ReadingRow(QStringLiteral("GPU"), gpuLine_);
    memory_ = new ReadingRow(QStringLiteral("Memory"), memoryBar_);
    disk_ = new ReadingRow(QStringLiteral("Disk"), diskBar_);
    network_ = new ReadingRow(QStringLiteral("Network"), downloadLine_);
    battery_ = new ReadingRow(QStringLiteral("Battery"), batteryBar_);
    // Its texts are fixed and written once here, so the row needs no member and show leaves it
    // alone.
    auto* fans = new ReadingRow(QStringLiteral("Fans"), nullptr);
    fans->setTexts(QStringLiteral("Auto"), QStringLiteral("Controlled by macOS"));
    // The order of this list is the order of the rows on screen.
    for (ReadingRow* row : {cpu_, gpu_, memory_, disk_, network_, battery_, fans}) column->addWidget(row);
    column->addStretch(1);
}

// Fills each row from two sources: the monitor for the CPU load, the rates and the histories, and
// the sample for the rest. Readings that may be absent get a text of their own, so no row keeps a
// figure from an earlier sample.
void ReadingsPanel::show(const Monitor& monitor, const SystemSample& sample, int activeProcessors) {
    using namespace StatusTexts;
    cpu_->setTexts(percentText(monitor.cpu()), cpuDetail(sample, activeProcessors));
    cpuLine_->setValues(monitor.cpuHistory());

    gpu_->setTexts(percentText(sample.gpu),
                   sample.gpu ? QStringLiteral("Device utilization") : QStringLiteral("Not reported on this Mac"));
    gpuLine_->setValues(monitor.gpuHistory());

    // Kept as a fraction for the bar and multiplied by 100 for the text: 0.42 fills 0.42 of the
    // bar and is passed on as 42 percent.
    const double memory = memoryFraction(sample);
    memory_->setTexts(percentText(memory * 100), memoryDetail(sample));
    memoryBar_->setFraction(memory);

    const double disk = diskFraction(sample);
    disk_->setTexts(ByteCount::file(sample.diskFree) + QStringLiteral(" free"),
                    diskDetail(diskUsed(sample), disk, monitor.diskIO()));
    diskBar_->setFraction(disk);
    // Set on every call, so the bar turns blue again once space has been freed.
    diskBar_->setColour(Kestrin::fixed(disk >= kDiskWarning ? Kestrin::orange() : Kestrin::blue()));

    // Until the monitor has rates, the row shows a dash and says it is measuring. The history is
    // handed over in either case.
    if (const std::optional<NetworkRates> rates = monitor.network())
        network_->setTexts(rateText(static_cast<double>(rates->down)),
                           QStringLiteral("Down · up ") + rateText(static_cast<double>(rates->up)));
    else
        network_->setTexts(QStringLiteral("–"), QStringLiteral("Measuring"));
    downloadLine_->setValues(monitor.downloadHistory());

    // A charge of 80 reads "80%" and fills 0.8 of the bar. Without a battery the value is a dash
    // and the bar is empty, while batteryLine receives the empty optional and words the detail.
    battery_->setTexts(sample.battery ? QString::number(sample.battery->charge) + u'%' : QStringLiteral("–"),
                       batteryLine(sample.battery));
    batteryBar_->setFraction(sample.battery ? sample.battery->charge / 100.0 : 0);
}
