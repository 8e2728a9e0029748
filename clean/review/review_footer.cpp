/*
 * Builds the bottom bar once and afterwards only refreshes it: sync() reads the model and sets
 * texts, visibility and enabled states, and keeps no copy of the model. Clicks go out as signals,
 * so their effect on the selection shows here at the next sync(). The progress line and the remove
 * button are neighbours in the row, and the busy flag shows one or the other.
 */
#include "clean/review/review_footer.h"

#include "clean/review/clean_review_text.h"
#include "clean/review/review_buttons.h"
#include "design/button_styles.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_text.h"
#include "design/window_scheme.h"
#include "workspace/busy_indicator.h"
#include "workspace/elided_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

ReviewFooter::ReviewFooter(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reviewFooter"));
    setFixedHeight(footerHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 24, 0);
    row->setSpacing(6);

    count_ = new KestrinText(QString(), Kestrin::font(Kestrin::Family::geistMono, 12, QFont::DemiBold), Kestrin::text);
    count_->setObjectName(QStringLiteral("selectedCount"));
    row->addWidget(count_, 0, Qt::AlignVCenter);
    row->addSpacing(14);

    for (const CleanPreset preset : allCleanPresets) {
        auto* button = new PresetButton(presetAccessibilityLabel(preset), presetTitle(preset));
        // The preset is captured by value, as the loop variable is gone by the time of a click.
        connect(button, &QAbstractButton::clicked, this, [this, preset] { emit presetChosen(preset); });
        presets_.insert(preset, button);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);

    // Made without a parent: adding it to the row below makes the footer its parent and owner.
    progress_ = new QWidget;
    progress_->setObjectName(QStringLiteral("removalProgress"));
    auto* progressRow = new QHBoxLayout(progress_);
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->setSpacing(8);
    indicator_ = new BusyIndicator(Kestrin::copy);
    progressText_ = new ElidedText(QString(), Kestrin::font(Kestrin::Family::geistMono, 12), Kestrin::copy,
                                   Qt::ElideMiddle);
    progressText_->setObjectName(QStringLiteral("progressLine"));
    progressRow->addWidget(indicator_, 0, Qt::AlignVCenter);
    progressRow->addWidget(progressText_, 1, Qt::AlignVCenter);
    row->addWidget(progress_, 0, Qt::AlignVCenter);

    remove_ = new QPushButton;
    remove_->setObjectName(QStringLiteral("removeSelected"));
    KestrinActionStyle::apply(remove_);
    Kestrin::setButtonRole(remove_, ButtonRole::destructive);
    connect(remove_, &QPushButton::clicked, this, &ReviewFooter::removeClicked);
    row->addWidget(remove_, 0, Qt::AlignVCenter);
}

void ReviewFooter::sync(const CleanReviewModel& model) {
    const bool busy = model.inputs().busy;
    count_->setText(CleanReviewText::selectedCount(model));
    for (const CleanPreset preset : allCleanPresets) {
        // The constructor makes a button for each entry of this same list, so the lookup does not
        // come back null.
        PresetButton* button = presets_.value(preset);
        button->setActive(model.presetActive(preset));
        button->setEnabled(model.presetEnabled(preset));
    }
    progress_->setVisible(busy);
    const QString line = CleanReviewText::progressLine(model.inputs().outcome);
    // The 8 in the width below repeats the spacing of the progress row, and the 1 leaves a spare
    // pixel after the measured text. A line that would need 600 in all gets 420 and is elided.
    progressText_->setText(line);
    // As wide as the line needs, up to the limit; the stretch before it
    // keeps it at the trailing edge, and a longer line is cut in the middle.
    progress_->setFixedWidth(std::min(progressWidth, BusyIndicator::side + 8 +
                                                         progressText_->fontMetrics().horizontalAdvance(line) + 1));
    // The indicator and the line read as one element.
    progress_->setAccessibleName(line);
    remove_->setVisible(!busy);
    const QString title = CleanReviewText::removeTitle(model);
    remove_->setText(Kestrin::buttonText(title));
    remove_->setAccessibleName(title);
    // With nothing chosen the button stays visible but cannot be pressed.
    remove_->setEnabled(model.chosenCount() > 0);
}

void ReviewFooter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Only the background is drawn here; the child widgets paint themselves on top afterwards.
    painter.fillRect(rect(), Kestrin::canvas(Kestrin::schemeOf(this)));
}
