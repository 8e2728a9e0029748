/*
 * Builds the Optimize page once and afterwards changes it in place from the workspace's state.
 * Clicks do not write to the labels or marks: a check box or the select-all button sets
 * optimizeSelection, the run button calls OptimizeActions, and the workspace's changed signal then
 * leads to redraw, which writes texts, marks and enabled states anew. The service panel goes round
 * the same loop by itself, with a confirmation before the restart. The order of construction
 * matters: header, summary and table fill the pointers and rows that redraw reads, so the first
 * redraw comes last.
 */
#include "pages/status/optimize_page.h"

#include "design/button_styles.h"
#include "design/kestrin_eyebrow.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_panel.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"
#include "design/selection_button.h"
#include "design/window_scheme.h"
#include "pages/status/clipped_message.h"
#include "pages/status/optimize_actions.h"
#include "pages/status/optimize_texts.h"
#include "pages/status/status_graphics.h"
#include "workspace/page_blocks.h"
#include "workspace/system_symbol.h"
#include "workspace/workspace_state.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using Kestrin::Family::geist;
using Kestrin::Family::geistMono;

// The result column of a row: the outcome's symbol and its message, at most
// two lines of selectable text, in the outcome's colour.
class OptimizeResultText : public QWidget {
public:
    OptimizeResultText() {
        // The RESULT heading in table() has the same width; change both together or the column no
        // longer stands under its head.
        setFixedWidth(300);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        symbol_ = new SymbolView(QString(), Kestrin::copy, 12);
        symbol_->setFixedSize(14, 14);
        line->addWidget(symbol_, 0, Qt::AlignVCenter);
        text_ = new ClippedMessage(2);
        text_->setObjectName(QStringLiteral("result"));
        text_->setFont(Kestrin::font(geistMono, 11));
        // Room for two lines of the font set just above, so the font has to be set first.
        text_->setMaximumHeight(QFontMetrics(text_->font()).lineSpacing() * 2);
        // One line sits on the row's middle, as the title beside it does.
        text_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        line->addWidget(text_, 1);
    }

    // An empty outcome stands for a task the last run did not include. Its symbol is hidden, not
    // just blank, so the layout gives up that space and the text starts at the column's edge.
    void display(const std::optional<OptimizeOutcome>& outcome) {
        if (!outcome) {
            symbol_->hide();
            text_->setMessage(QStringLiteral("Not run yet"));
            colour_ = Kestrin::copy;
        } else {
            using Kind = OptimizeOutcome::Kind;
            static const QHash<int, QString> symbols{
                {int(Kind::applied), QStringLiteral("checkmark.circle.fill")},
                {int(Kind::unchanged), QStringLiteral("minus.circle")},
                {int(Kind::skipped), QStringLiteral("arrow.uturn.right.circle")},
                {int(Kind::failed), QStringLiteral("exclamationmark.triangle.fill")},
            };
            // A failure alone takes the warning colour. Both branches are converted to ColorToken
            // so that the conditional has one type.
            colour_ = outcome->kind == Kind::failed ? Kestrin::ColorToken(Kestrin::warning)
                                                    : Kestrin::ColorToken(Kestrin::copy);
            // A symbol hidden by an earlier empty outcome is shown again below, since the same
            // widget serves for run after run.
            symbol_->setName(symbols.value(int(outcome->kind)));
            symbol_->setColour(colour_);
            symbol_->show();
            text_->setMessage(outcome->message);
        }
        paintText();
    }

    QString text() const { return text_->message(); }

protected:
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        // Either event can come with another colour scheme, so the token is resolved again for the
        // scheme now in force.
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) paintText();
    }

private:
    void paintText() {
        QPalette palette = text_->palette();
        const QColor colour = colour_(Kestrin::schemeOf(this));
        // Leaves when the colour is already right, which spares the label a needless palette
        // change and repaint.
        if (palette.color(QPalette::WindowText) == colour) return;
        palette.setColor(QPalette::WindowText, colour);
        text_->setPalette(palette);
    }

    SymbolView* symbol_ = nullptr;
    ClippedMessage* text_ = nullptr;
    // Kept as a token and not as a finished QColor, because the colour it stands for depends on
    // the scheme at the time of painting.
    Kestrin::ColorToken colour_ = Kestrin::copy;
};

namespace {

QWidget* adminBadge() {
    auto* badge = new KestrinText(QStringLiteral("ADMIN"), Kestrin::font(geistMono, 10, QFont::DemiBold), Kestrin::copy);
    badge->setObjectName(QStringLiteral("ADMIN"));
    badge->setContentsMargins(5, 2, 5, 2);
    badge->setToolTip(QStringLiteral("macOS asks for your administrator password once for all admin tasks"));
    auto* frame = new QWidget;
    // The fixed policy holds the frame at the badge's own size, so the outline drawn on it stays
    // close round the word.
    frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* box = new QHBoxLayout(frame);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(badge);
    frame->setToolTip(badge->toolTip());
    Kestrin::kestrinPanel(frame);
    return frame;
}

}  // namespace

ServiceRestartPanel::ServiceRestartPanel(Workspace& workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace) {
    setObjectName(QStringLiteral("Restart a service"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* eyebrow = new QVBoxLayout;
    eyebrow->setContentsMargins(16, 14, 16, 0);
    eyebrow->addWidget(new KestrinEyebrow(QStringLiteral("Restart a service")));
    column->addLayout(eyebrow);
    // The loop adds one entry per card to details_ and buttons_, in the order of serviceCards();
    // redraw() pairs them with the cards by index, so the three must stay in step.
    for (const ServiceCard& card : serviceCards()) {
        auto* button = new QPushButton(Kestrin::buttonText(card.action));
        button->setObjectName(card.action);
        // The card is captured by value, and the actions are looked up at the click. The panel can
        // therefore be built before they exist, and a click without them does nothing.
        connect(button, &QPushButton::clicked, this, [this, card] {
            if (OptimizeActions* actions = OptimizeActions::of(workspace_)) actions->confirmRestart(card);
        });
        QWidget* view = PageBlocks::card(card.title, repairDetail({}, card.title), card.icon, button);
        // The detail label is taken to be the second text found in the card, which leans on the
        // order PageBlocks::card creates them in. With fewer than two texts a null is stored, so
        // the indexes still match and redraw() skips that label.
        const QList<KestrinText*> texts = view->findChildren<KestrinText*>();
        details_.append(texts.size() >= 2 ? texts[1] : nullptr);
        buttons_.append(button);
        column->addWidget(view);
    }
    Kestrin::kestrinPanel(this);
    // These two fields are what the panel shows: busy decides whether the buttons can be pressed,
    // the repairs give the details.
    connect(&workspace_, &Workspace::changed, this, [this](WorkspaceField field) {
        if (field == WorkspaceField::busy || field == WorkspaceField::maintenanceRepairs) redraw();
    });
    redraw();
}

void ServiceRestartPanel::redraw() {
    const QList<ServiceCard>& cards = serviceCards();
    for (qsizetype at = 0; at < cards.size(); ++at) {
        if (details_[at]) details_[at]->setText(repairDetail(workspace_.maintenanceRepairs(), cards[at].title));
        // Busy belongs to the workspace, so a job started elsewhere turns these buttons off too.
        buttons_[at]->setEnabled(!workspace_.busy());
    }
}

OptimizePage::OptimizePage(Workspace& workspace, QWidget* parent) : QWidget(parent), workspace_(workspace) {
    setObjectName(QStringLiteral("optimizePage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addWidget(header());

    summary_ = new KestrinText(QString(), Kestrin::font(geist, 12, QFont::DemiBold), Kestrin::Window::primaryText);
    summary_->setObjectName(QStringLiteral("optimizeSummary"));
    summaryPanel_ = new QWidget;
    auto* summaryBox = new QVBoxLayout(summaryPanel_);
    summaryBox->setContentsMargins(12, 12, 12, 12);
    summaryBox->addWidget(summary_);
    Kestrin::kestrinPanel(summaryPanel_);
    column->addWidget(summaryPanel_);

    column->addWidget(table());
    services_ = new ServiceRestartPanel(workspace_);
    column->addWidget(services_);
    // Takes up the spare height, so the blocks above stay together at the top.
    column->addStretch(1);

    // Return and Enter press the run button while the page shows, and only
    // while the button can be pressed: a disabled run leaves the keys to
    // whatever else wants them.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Qt tells the main Return key and the keypad's Enter apart, hence one shortcut for each;
        // both are kept in runKeys_ for redraw() to switch on and off.
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (run_->isEnabled()) run_->click();
        });
        runKeys_.append(shortcut);
    }

    // Lets through just the fields redraw() reads, so changes elsewhere in the workspace cost this
    // page nothing. A new field used in redraw() has to be added here, or the page goes stale.
    connect(&workspace_, &Workspace::changed, this, [this](WorkspaceField field) {
        if (field == WorkspaceField::busy || field == WorkspaceField::optimizeSelection ||
            field == WorkspaceField::optimizeOutcomes || field == WorkspaceField::maintenanceReport)
            redraw();
    });
    // The signal reports later changes only; this call shows the state the workspace already has,
    // such as the outcomes of a run that ended while another page was open.
    redraw();
}

QWidget* OptimizePage::header() {
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    report_ = new KestrinText(QString(), Kestrin::font(geistMono, 12), Kestrin::Window::secondaryText);
    report_->setObjectName(QStringLiteral("maintenanceReport"));
    line->addWidget(report_);
    line->addStretch(1);
    // Created without a text: redraw() supplies the titles of this button and of the run button,
    // as both depend on the selection.
    selectAll_ = new QPushButton;
    selectAll_->setObjectName(QStringLiteral("selectAll"));
    connect(selectAll_, &QPushButton::clicked, this, [this] {
        // Comparing sizes is enough, since a set cannot hold a task twice. A partial selection,
        // say three tasks, goes to the second branch and is filled up; a full one is cleared.
        if (workspace_.optimizeSelection().size() == qsizetype(allOptimizeTasks.size())) {
            workspace_.optimizeSelection.set({});
        } else {
            workspace_.optimizeSelection.set(QSet<OptimizeTask>(allOptimizeTasks.begin(), allOptimizeTasks.end()));
        }
    });
    line->addWidget(selectAll_);
    run_ = new QPushButton;
    run_->setObjectName(QStringLiteral("runTasks"));
    KestrinActionStyle::apply(run_);
    connect(run_, &QPushButton::clicked, this, [this] {
        if (OptimizeActions* actions = OptimizeActions::of(workspace_)) actions->runOptimize();
    });
    line->addWidget(run_);
    return box;
}

QWidget* OptimizePage::table() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("optimizeTasks"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* heads = new QWidget;
    heads->setFixedHeight(30);
    auto* headLine = new QHBoxLayout(heads);
    headLine->setContentsMargins(12, 0, 12, 0);
    headLine->setSpacing(14);
    const QFont headFont = Kestrin::font(geistMono, 11, QFont::DemiBold);
    auto* number = new KestrinText(QStringLiteral("#"), headFont, Kestrin::copy);
    // The same width as the number label in row(), so that the titles line up with their heading.
    number->setFixedWidth(26);
    // A cell as wide as the rows' check boxes, not a spacing: the layout puts
    // its spacing after the cell, as after each row's box, so "#" stands
    // over the numbers.
    auto* checkColumn = new QWidget;
    checkColumn->setFixedWidth(SelectionButton::minimumSide);
    headLine->addWidget(checkColumn);
    headLine->addWidget(number);
    headLine->addWidget(new KestrinText(QStringLiteral("TASK"), headFont, Kestrin::copy), 1);
    auto* result = new KestrinText(QStringLiteral("RESULT"), headFont, Kestrin::copy);
    result->setFixedWidth(300);
    headLine->addWidget(result);
    column->addWidget(heads);

    // Goes through the whole catalogue once per group. Rows stand in catalogue order inside their
    // group, and their numbers come from the catalogue too, not from the place in the table.
    for (OptimizeGroup group : allOptimizeGroups) {
        auto* heading = new RuledRow;
        auto* headingLine = new QHBoxLayout(heading);
        headingLine->setContentsMargins(16, 14, 16, 6);
        auto* text = new KestrinText(rawValue(group).toUpper(), headFont, Kestrin::link);
        text->setObjectName(rawValue(group));
        headingLine->addWidget(text, 1);
        column->addWidget(heading);
        // The outer loop's variable hides the function named group, which is why the test below
        // needs the leading colons.
        for (OptimizeTask task : allOptimizeTasks)
            if (::group(task) == group) column->addWidget(row(task));
    }
    Kestrin::kestrinPanel(panel);
    return panel;
}

QWidget* OptimizePage::row(OptimizeTask task) {
    auto* view = new RuledRow;
    view->setObjectName(rawValue(task));
    view->setMinimumHeight(40);
    auto* line = new QHBoxLayout(view);
    line->setContentsMargins(12, 0, 12, 0);
    line->setSpacing(14);
    Row entry{task};
    entry.select = SelectionButton::withMark(QStringLiteral("Select ") + title(task), SelectionState::unchecked,
                                             [this, task] {
                                                 // Works as a toggle: remove returns false for a task
                                                 // that was not in the set, and it is inserted
                                                 // instead. The mark itself is not touched here; it
                                                 // changes when redraw() follows the new selection.
                                                 QSet<OptimizeTask> selection = workspace_.optimizeSelection();
                                                 if (!selection.remove(task)) selection.insert(task);
                                                 workspace_.optimizeSelection.set(std::move(selection));
                                             });
    line->addWidget(entry.select);
    auto* number = new KestrinText(taskNumber(task), Kestrin::font(geistMono, 12), Kestrin::copy);
    number->setFixedWidth(26);
    line->addWidget(number);
    auto* titles = new QHBoxLayout;
    titles->setSpacing(6);
    titles->addWidget(new KestrinText(title(task), Kestrin::font(geist, 13, QFont::Medium), Kestrin::Window::primaryText));
    if (needsAdmin(task)) titles->addWidget(adminBadge(), 0, Qt::AlignVCenter);
    // The stretch keeps the badge next to the title and pushes the result column to the trailing
    // edge.
    titles->addStretch(1);
    line->addLayout(titles, 1);
    entry.result = new OptimizeResultText;
    line->addWidget(entry.result);
    // The entry is stored by value, so it is appended after both of its pointers are filled in.
    // The widgets themselves belong to the row's view.
    rows_.append(entry);
    return view;
}

void OptimizePage::redraw() {
    const bool busy = workspace_.busy();
    const QSet<OptimizeTask>& selection = workspace_.optimizeSelection();
    const QHash<OptimizeTask, OptimizeOutcome>& outcomes = workspace_.optimizeOutcomes();
    report_->setText(workspace_.maintenanceReport().join(QStringLiteral(" · ")));
    selectAll_->setText(selectAllTitle(selection.size()));
    selectAll_->setEnabled(!busy);
    run_->setText(runTasksTitle(selection.size()));
    run_->setEnabled(!busy && !selection.isEmpty());
    // Reads the button's state, so it has to come after the line that sets it. Button and keys
    // then agree.
    for (QShortcut* key : std::as_const(runKeys_)) key->setEnabled(run_->isEnabled());
    // Before the first run there are no outcomes, and the summary would be nothing but zeros.
    summaryPanel_->setVisible(!outcomes.isEmpty());
    summary_->setText(optimizeSummary(outcomes));
    for (const Row& entry : rows_) {
        entry.select->setState(selection.contains(entry.task) ? SelectionState::checked : SelectionState::unchecked);
        entry.select->setEnabled(!busy);
        const auto found = outcomes.constFind(entry.task);
        // A run replaces the outcomes as a whole. If the first run had tasks A and B and the next
        // has B alone, A goes back to the text for a task not run.
        entry.result->display(found == outcomes.constEnd() ? std::nullopt : std::optional<OptimizeOutcome>(*found));
    }
}
