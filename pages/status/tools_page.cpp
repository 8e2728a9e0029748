/*
 * Builds the page of device tools: a card that keeps the device awake, one that turns the displays
 * black and one that opens the doctor report. The controls don't update the page themselves. They
 * call the tools or set a workspace value, and the change signals lead to redraw, which derives
 * texts and visibility from the current state. That state lives in the workspace and its tools;
 * the page keeps only pointers to the widgets it has to change later.
 */
#include "pages/status/tools_page.h"

#include "design/kestrin_eyebrow.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"
#include "services/device_tools.h"
#include "workspace/page_blocks.h"
#include "workspace/workspace_state.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QRegularExpression>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The title doubles as the object name, so both Start buttons of this page carry the same one and
// a lookup by name has to begin at their card.
QPushButton* button(const QString& title) {
    auto* push = new QPushButton(title);
    push->setObjectName(title);
    return push;
}

// The actions of a card side by side, at their natural size.
QWidget* actionRow(std::initializer_list<QWidget*> widgets) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Adding a widget to the layout makes the box its parent, so the box deletes it. Pointers kept
    // by the page are for access only.
    for (QWidget* widget : widgets) row->addWidget(widget);
    return box;
}

// The detail text of a card made by PageBlocks::card: its second text.
KestrinText* cardDetail(QWidget* card) {
    // The search is recursive and follows the order of creation, so the index relies on the card
    // making its title before its detail. A card with fewer than two texts yields null, which
    // redraw checks for.
    const QList<KestrinText*> texts = card->findChildren<KestrinText*>();
    return texts.size() >= 2 ? texts[1] : nullptr;
}

QString wipeLine(int seconds) {
    return QStringLiteral("Turns every display black for ") + QString::number(seconds) +
           QStringLiteral(" seconds so you can wipe it. Escape ends it early.");
}

}  // namespace

QString shortTime(const QTime& time) {
    // The locale's short time format, without the seconds that some
    // locales (and the C locale) keep in it.
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    // Removes the seconds together with whatever separates them from the hour, minute or AM/PM
    // letter before them: "HH:mm:ss" becomes "HH:mm" and "h:mm:ss AP" becomes "h:mm AP". The trim
    // below drops a space left at either end.
    format.remove(QRegularExpression(QStringLiteral("[^hHmaAp]*s+")));
    return QLocale().toString(time, format.trimmed());
}

// A known end time takes precedence over the active flag, so the flag matters only for a session
// without an end. When neither applies, the text of the chosen mode is shown instead.
QString awakeDescription(const std::optional<QDateTime>& until, bool active, AwakeMode mode) {
    if (until) return QStringLiteral("Active until ") + shortTime(until->time()) + u'.';
    if (active) return QStringLiteral("Active until stopped.");
    return rawValue(mode);
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. The 0 belongs to the choice without an end.
const std::array<ToolsPage::Duration, 5>& ToolsPage::durations() {
    static const std::array<Duration, 5> table{{
        {"15 min", 15},
        {"30 min", 30},
        {"1 hour", 60},
        {"2 hours", 120},
        {"Until stopped", 0},
    }};
    return table;
}

ToolsPage::ToolsPage(Workspace& workspace, QWidget* parent) : QWidget(parent), workspace_(workspace) {
    setObjectName(QStringLiteral("toolsPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* eyebrow = new QVBoxLayout;
    eyebrow->setContentsMargins(16, 14, 16, 0);
    eyebrow->addWidget(new KestrinEyebrow(QStringLiteral("Display")));
    column->addLayout(eyebrow);

    DeviceTools& tools = workspace_.tools;

    duration_ = new QComboBox;
    duration_->setObjectName(QStringLiteral("Duration"));
    duration_->setAccessibleName(QStringLiteral("Duration"));
    duration_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The minutes travel as item data: the handler below reads them back from the chosen entry,
    // and redraw finds the entry that matches the stored minutes.
    for (const Duration& choice : durations()) duration_->addItem(QString::fromUtf8(choice.label), choice.minutes);
    // Only the user's own choice is written back, not the picker's echo of it.
    connect(duration_, &QComboBox::activated, this,
            [this](int index) { workspace_.awakeMinutes.set(duration_->itemData(index).toInt()); });
    awakeStart_ = button(QStringLiteral("Start"));
    awakeStop_ = button(QStringLiteral("Stop"));
    // Minutes and mode are read at the click, not when connecting, so the latest choice applies.
    connect(awakeStart_, &QPushButton::clicked, this,
            [this] { workspace_.tools.keepAwake(workspace_.awakeMinutes(), workspace_.awakeMode()); });
    connect(awakeStop_, &QPushButton::clicked, this, [this] { workspace_.tools.stopAwake(); });
    QWidget* awake = PageBlocks::card(QStringLiteral("Stay Awake"), QString(), QStringLiteral("cup.and.saucer"),
                                      actionRow({duration_, awakeStart_, awakeStop_}));
    // Kept because redraw rewrites this text whenever the awake state, the mode or the minutes
    // change.
    awakeDetail_ = cardDetail(awake);
    column->addWidget(awake);

    wipeStart_ = button(QStringLiteral("Start"));
    wipeEnd_ = button(QStringLiteral("End"));
    connect(wipeStart_, &QPushButton::clicked, this,
            [this] { workspace_.tools.coverScreen(workspace_.cleanScreenSeconds()); });
    connect(wipeEnd_, &QPushButton::clicked, this, [this] { workspace_.tools.uncoverScreen(); });
    QWidget* wipe = PageBlocks::card(QStringLiteral("Wipe Mode"), QString(), QStringLiteral("sparkles"),
                                     actionRow({wipeStart_, wipeEnd_}));
    wipeDetail_ = cardDetail(wipe);
    column->addWidget(wipe);

    QPushButton* openDoctor = button(QStringLiteral("Open Doctor"));
    connect(openDoctor, &QPushButton::clicked, this, [this] { workspace_.showingDoctor.set(true); });
    column->addWidget(PageBlocks::card(QStringLiteral("Doctor"),
                                       QStringLiteral("A plain-text report with macOS version, hardware, memory and "
                                                      "free space, ready to paste into a support request."),
                                       QStringLiteral("stethoscope"), actionRow({openDoctor})));

    error_ = new KestrinText(QString(), Kestrin::font(Kestrin::Family::geist, 13), Kestrin::warning);
    error_->setObjectName(QStringLiteral("tools.error"));
    error_->setWrapping(true);
    error_->setContentsMargins(16, 16, 16, 16);
    column->addWidget(error_);

    // The list compiles only while the four signals share one signature. The slot takes no
    // arguments, so redraw reads the current values from the tools itself.
    for (auto signal : {&DeviceTools::awakeUntilChanged, &DeviceTools::awakeActiveChanged,
                        &DeviceTools::screenCoveredChanged, &DeviceTools::errorChanged})
        connect(&tools, signal, this, &ToolsPage::redraw);
    connect(&workspace_, &Workspace::changed, this, [this](WorkspaceField field) {
        // These are the workspace fields redraw reads; changes to others would repeat the same
        // result.
        if (field == WorkspaceField::awakeMinutes || field == WorkspaceField::awakeMode ||
            field == WorkspaceField::cleanScreenSeconds)
            redraw();
    });
    // Fills in the detail texts and hides the buttons and error label that don't apply, before any
    // signal has arrived.
    redraw();
}

void ToolsPage::redraw() {
    const DeviceTools& tools = workspace_.tools;
    const bool active = tools.awakeActive();
    if (awakeDetail_) awakeDetail_->setText(awakeDescription(tools.awakeUntil(), active, workspace_.awakeMode()));
    {
        const QSignalBlocker blocker(duration_);
        // Minutes that match no entry make findData return −1, which leaves the picker without a
        // selection. The inner braces end the signal blocking right after this step.
        duration_->setCurrentIndex(duration_->findData(workspace_.awakeMinutes()));
    }
    // While a session runs, the picker and Start give way to Stop, so the duration can't be
    // changed from here until it ends.
    duration_->setVisible(!active);
    awakeStart_->setVisible(!active);
    awakeStop_->setVisible(active);

    const bool covered = tools.screenCovered();
    if (wipeDetail_) wipeDetail_->setText(wipeLine(workspace_.cleanScreenSeconds()));
    wipeStart_->setVisible(!covered);
    wipeEnd_->setVisible(covered);

    error_->setText(tools.error().value_or(QString()));
    // Hiding the label also takes its 16-pixel margins out of the layout, so no gap remains when
    // there is no error.
    error_->setVisible(tools.error().has_value());
}
