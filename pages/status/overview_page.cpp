/*
 * Lays out the Overview page and fills it from the workspace's monitor. The constructor builds
 * three blocks, the startup volume, the numbered links and the strip of live metrics, and keeps
 * pointers to the labels whose text changes. Each sampleChanged signal leads to redraw, which
 * writes those labels again and creates no widgets. The links take the other direction: a click
 * asks the workspace to navigate. The blocks must exist before the first redraw, since it uses
 * their pointers unchecked.
 */
#include "pages/status/overview_page.h"

#include "design/kestrin_eyebrow.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_index_row.h"
#include "design/kestrin_panel.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"
#include "pages/status/status_graphics.h"
#include "pages/status/status_texts.h"
#include "services/byte_count.h"
#include "services/monitor.h"
#include "workspace/page_catalog.h"
#include "workspace/system_symbol.h"
#include "workspace/workspace_state.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

using Kestrin::Family::geist;
using Kestrin::Family::geistMono;

// The range of the usage bar: fine enough for a tenth of a percent.
constexpr int kUsageSteps = 1000;

// A button whose label is a whole numbered row: any point of the row
// answers a click.
class QuickLinkButton : public QAbstractButton {
public:
    QuickLinkButton(KestrinIndexRow* row, const QString& title) {
        // The text is not drawn by the button, whose paintEvent is empty; it names the button
        // together with the accessible name below.
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        // Reached with the Tab key, but a click does not move the focus here.
        setFocusPolicy(Qt::TabFocus);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 0, 16, 0);
        // Without this the row would be the widget under the pointer and receive the mouse events
        // first; now they go straight to the button.
        row->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(row);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    // Asks the inner layout, so the answer covers the row and the margins around it at the given
    // width.
    int heightForWidth(int width) const override { return layout()->heightForWidth(width); }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    // QAbstractButton leaves this pure virtual, so it needs a body. The row is a child widget and
    // paints itself.
    void paintEvent(QPaintEvent*) override {}
};

// A symbol and a title on one line.
QWidget* symbolTitle(const QString& icon, const QString& title, const QFont& font, Kestrin::ColorToken colour) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // A symbol the app has no drawing for would leave an empty gap.
    if (SystemSymbol::isKnown(icon)) layout->addWidget(new SymbolView(icon, colour, font.pixelSize()));
    // The title takes the remaining width, so symbol and text stay together at the leading edge.
    layout->addWidget(namedText({}, title, font, colour), 1);
    return row;
}

}  // namespace

OverviewPage::OverviewPage(Workspace& workspace, QWidget* parent) : QWidget(parent), workspace_(workspace) {
    setObjectName(QStringLiteral("overviewPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(pageStackSpacing(Page::overview));
    column->addWidget(volumePanel());
    column->addWidget(startHere());
    column->addWidget(liveMetrics());
    column->addStretch(1);
    connect(&workspace_.monitor, &Monitor::sampleChanged, this, &OverviewPage::redraw);
    // The signal tells of later samples; this call shows the one the monitor may already hold, or
    // dashes when there is none.
    redraw();
}

QWidget* OverviewPage::volumePanel() {
    auto* panel = new KestrinPanel;
    panel->setObjectName(QStringLiteral("overview.volume"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(13);
    column->addWidget(symbolTitle(QStringLiteral("internaldrive"), QStringLiteral("Startup volume"),
                                  Kestrin::font(geistMono, 12, QFont::DemiBold), Kestrin::Window::accent));

    auto* freeRow = new QHBoxLayout;
    freeRow->setSpacing(8);
    // Created empty, like the used and total labels further down; redraw() gives them their text.
    free_ = namedText(QStringLiteral("overview.free"), QString(), Kestrin::font(geistMono, 52, QFont::Medium),
                      Kestrin::Window::primaryText);
    KestrinText* available = namedText(QStringLiteral("overview.available"), QStringLiteral("available"),
                                       Kestrin::font(geist, 16), Kestrin::Window::secondaryText);
    // The two texts share a baseline.
    available->setContentsMargins(
        0, 0, 0, std::max(0, QFontMetrics(free_->font()).descent() - QFontMetrics(available->font()).descent()));
    // Aligning both labels at the bottom is what makes the margin above work: with descents of 12
    // and 4 the smaller text is lifted by 8, and the two baselines meet.
    freeRow->addWidget(free_, 0, Qt::AlignBottom);
    freeRow->addWidget(available, 0, Qt::AlignBottom);
    freeRow->addStretch(1);
    column->addLayout(freeRow);

    usage_ = new QProgressBar;
    usage_->setObjectName(QStringLiteral("Volume usage"));
    usage_->setAccessibleName(QStringLiteral("Volume usage"));
    usage_->setRange(0, kUsageSteps);
    usage_->setTextVisible(false);
    usage_->setFixedHeight(6);
    column->addWidget(usage_);

    // The two labels sit in a widget of their own, so redraw() can hide the line with a single
    // call.
    usageLine_ = new QWidget;
    auto* usageRow = new QHBoxLayout(usageLine_);
    usageRow->setContentsMargins(0, 0, 0, 0);
    used_ = namedText(QStringLiteral("overview.used"), QString(), Kestrin::font(geistMono, 12),
                      Kestrin::Window::secondaryText);
    total_ = namedText(QStringLiteral("overview.total"), QString(), Kestrin::font(geistMono, 12),
                       Kestrin::Window::secondaryText);
    usageRow->addWidget(used_);
    usageRow->addStretch(1);
    usageRow->addWidget(total_);
    column->addWidget(usageLine_);
    return panel;
}

QWidget* OverviewPage::startHere() {
    auto* panel = new KestrinPanel;
    panel->setObjectName(QStringLiteral("overview.startHere"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* eyebrow = new QVBoxLayout;
    eyebrow->setContentsMargins(16, 14, 16, 0);
    eyebrow->addWidget(new KestrinEyebrow(QStringLiteral("Start here")));
    column->addLayout(eyebrow);
    column->addWidget(quickLink(Page::clean, 1, QStringLiteral("Caches, logs and leftovers, reviewed before removal.")));
    column->addWidget(quickLink(Page::analyze, 2, QStringLiteral("Folders and files sized, largest first.")));
    column->addWidget(quickLink(Page::apps, 3, QStringLiteral("Remove apps together with the data they keep.")));
    return panel;
}

// The page's raw value serves as the row's title, the button's name and the end of its object
// name, so changing it changes these together. The index is passed in by startHere() and has no
// tie to the page's place elsewhere.
QAbstractButton* OverviewPage::quickLink(Page page, int index, const QString& detail) {
    const QString title = rawValue(page);
    auto* button = new QuickLinkButton(new KestrinIndexRow(index, title, detail, std::nullopt), title);
    button->setObjectName(QStringLiteral("quickLink.") + title);
    // The page is captured by value, as the parameter is gone by the time of a click.
    connect(button, &QAbstractButton::clicked, this, [this, page] { workspace_.navigate(page); });
    return button;
}

QWidget* OverviewPage::liveMetrics() {
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("overview.metrics"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Takes the member pointer by reference and sets it to the value label of the panel just
    // built. The label is found by its type, so a metric panel has to hold a single FittingText,
    // or the pointer may land on the wrong one.
    const auto add = [&](const QString& title, const QString& icon, FittingText*& value) {
        QWidget* panel = metric(title, icon, QStringLiteral("–"));
        value = panel->findChild<FittingText*>();
        // The equal stretch gives the four panels equal shares of the strip.
        row->addWidget(panel, 1);
    };
    add(QStringLiteral("CPU"), QStringLiteral("cpu"), cpu_);
    add(QStringLiteral("Memory in use"), QStringLiteral("memorychip"), memory_);
    add(QStringLiteral("Network ↓"), QStringLiteral("arrow.down"), down_);
    add(QStringLiteral("Network ↑"), QStringLiteral("arrow.up"), up_);
    return strip;
}

QWidget* OverviewPage::metric(const QString& title, const QString& icon, const QString& value) {
    auto* panel = new KestrinPanel;
    panel->setObjectName(QStringLiteral("metricPanel.") + title);
    // Ignoring the width hint keeps a long value from widening its panel at the cost of its
    // neighbours; the height still follows the content.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    panel->setSizePolicy(policy);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(9);
    column->addWidget(symbolTitle(icon, title, Kestrin::font(geist, 12), Kestrin::Window::secondaryText));
    auto* shown = new FittingText(value, Kestrin::font(geistMono, 21, QFont::Medium), Kestrin::Window::primaryText, 0.65);
    shown->setObjectName(QStringLiteral("metric.") + title);
    column->addWidget(shown);
    return panel;
}

// Copes with three states: no sample yet, a sample without a usable disk total, and a complete
// one. What is missing shows as a dash or is hidden, so old figures do not stay on view.
void OverviewPage::redraw() {
    const Monitor& monitor = workspace_.monitor;
    const std::optional<SystemSample>& sample = monitor.sample();
    free_->setText(sample ? ByteCount::file(sample->diskFree) : QStringLiteral("–"));
    // The fraction needs a total above zero. Otherwise the bar and its line are hidden, and their
    // former values can be left as they are.
    const bool usage = sample && sample->diskTotal > 0;
    usage_->setVisible(usage);
    usageLine_->setVisible(usage);
    if (usage) {
        const double fraction = StatusTexts::diskFraction(*sample);
        // Scales the fraction to the bar's range and rounds it: 0.4567 becomes 456.7 and then step
        // 457, which is 45.7 percent.
        usage_->setValue(static_cast<int>(std::lround(fraction * kUsageSteps)));
        used_->setText(ByteCount::file(StatusTexts::diskUsed(*sample)) + QStringLiteral(" used"));
        total_->setText(ByteCount::file(sample->diskTotal) + QStringLiteral(" total"));
    }

    // The CPU load is asked of the monitor and not read from the sample, so it has no part in the
    // test for a sample.
    cpu_->setText(StatusTexts::percentText(monitor.cpu()));
    memory_->setText(sample ? ByteCount::file(sample->memoryUsed) : QStringLiteral("–"));
    // The rates are optional apart from the sample: free space and memory can show while both
    // network figures are still dashes.
    const std::optional<NetworkRates> rates = monitor.network();
    down_->setText(rates ? StatusTexts::rateText(static_cast<double>(rates->down)) : QStringLiteral("–"));
    up_->setText(rates ? StatusTexts::rateText(static_cast<double>(rates->up)) : QStringLiteral("–"));
}
