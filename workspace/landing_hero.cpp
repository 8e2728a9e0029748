/*
 * Supplies the texts and the start action of three pages' landings and builds the widget that
 * shows them. The content is a plain value, but its run closure refers to the Workspace, which
 * must therefore outlive the content and the hero made from it. The hero builds its widgets once,
 * in the constructor; afterwards refresh only swaps the action button and the working row as the
 * busy state changes. Clicks, Return and Enter all end in the same run closure.
 */
#include "workspace/landing_hero.h"

#include "design/button_styles.h"
#include "design/kestrin_eyebrow.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_hero.h"
#include "design/kestrin_index_row.h"
#include "design/kestrin_text.h"
#include "maintenance/optimize_task.h"
#include "services/storage.h"
#include "workspace/busy_indicator.h"
#include "workspace/workspace_state.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr int kActionSpacing = 10;

// The detail line of an Optimize group: its tasks' titles in catalogue
// order, each closed by a full stop.
QString groupDetail(OptimizeGroup optimizeGroup) {
    QStringList titles;
    for (const OptimizeTask task : allOptimizeTasks) {
        if (group(task) == optimizeGroup) titles.append(title(task));
    }
    // The separator closes each title but the last, and the added stop closes that one: A and B
    // give "A. B.". A group without tasks would give a lone full stop.
    return titles.join(QStringLiteral(". ")) + u'.';
}

}  // namespace

// The fields are filled by position: title, line, action, working, rows, run. The first four are
// all strings, so two of them swapped would still compile and only show in the wrong place.
std::optional<LandingContent> landingContent(Workspace& workspace, Page page) {
    switch (page) {
    case Page::analyze:
        return LandingContent{
            QStringLiteral("Analyze"),
            QStringLiteral("Every folder measured, largest first, so you can see what fills the disk."),
            QStringLiteral("Map your home folder"),
            QStringLiteral("Measuring folders"),
            {
                {QStringLiteral("Home folder"),
                 QStringLiteral("Each item in your home folder, sized. Open a folder to go one level deeper.")},
                {QStringLiteral("Largest files"),
                 QStringLiteral("The 20 biggest files over 100 MB, found with Spotlight.")},
                {QStringLiteral("Overview"),
                 QStringLiteral("Home, Library, Applications and known cache folders. Sizes are kept for 7 days.")},
                {QStringLiteral("Move to Trash"),
                 QStringLiteral("Allowed in Desktop, Documents, Downloads and your other personal folders only.")},
            },
            [&workspace] {
                // The handler is looked up when the button is pressed, not when the content is
                // made, so one set later is still found; with none set, the press does nothing.
                if (workspace.actions.analyze) workspace.actions.analyze(Storage::home());
            },
        };
    case Page::ai:
        return LandingContent{
            QStringLiteral("AI Tools"),
            QStringLiteral("Sessions, models and caches from local AI tools, measured in one place."),
            QStringLiteral("Measure AI data"),
            QStringLiteral("Measuring AI data"),
            {
                {QStringLiteral("Codex"), QStringLiteral("Sessions and archives in ~/.codex.")},
                {QStringLiteral("Claude Code"), QStringLiteral("Project transcripts in ~/.claude/projects.")},
                {QStringLiteral("Cursor and Gemini CLI"),
                 QStringLiteral("Project data in ~/.cursor and temporary files in ~/.gemini.")},
                {QStringLiteral("Ollama and LM Studio"), QStringLiteral("Downloaded models. Measured, never removed.")},
            },
            [&workspace] {
                if (workspace.actions.scanAI) workspace.actions.scanAI();
            },
        };
    case Page::optimize: {
        // The number of tasks in the sentence is fixed text, while the rows below follow the
        // catalogue, so a task added or removed means changing the sentence by hand.
        LandingContent content{
            QStringLiteral("Optimize"),
            QStringLiteral("Nineteen upkeep tasks for a Mac that has been on for a while. Each one checks first and "
                           "skips what is already fine."),
            QStringLiteral("Choose tasks"),
            QStringLiteral("Working"),
            {},
            [&workspace] {
                // Set before the checks start and whether or not a handler for them exists, so the
                // task choice does not depend on the checks.
                workspace.showingOptimization.set(true);
                if (workspace.actions.runMaintenanceChecks) workspace.actions.runMaintenanceChecks();
            },
        };
        for (const OptimizeGroup optimizeGroup : allOptimizeGroups)
            content.rows.append({rawValue(optimizeGroup), groupDetail(optimizeGroup)});
        return content;
    }
    // This branch also keeps the compiler's usual switch warning quiet, so a new page simply has
    // no landing until it gets a case.
    default:
        return std::nullopt;
    }
}

// The parameter is moved into content_, so the body must read content_ and not the emptied
// parameter.
LandingHero::LandingHero(Workspace& workspace, LandingContent content, QWidget* parent)
    : QWidget(parent), workspace_(workspace), content_(std::move(content)) {
    setObjectName(QStringLiteral("landing"));

    auto* actions = new QWidget;
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(kActionSpacing);
    button_ = new QPushButton(Kestrin::buttonText(content_.action));
    // The name is the plain action text, not the label that buttonText returns, so a lookup by
    // name must use the plain text.
    button_->setObjectName(content_.action);
    KestrinActionStyle::apply(button_);
    connect(button_, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, hence the test; content without an action leaves
        // the button inert.
        if (content_.run) content_.run();
    });
    actionRow->addWidget(button_);

    // Shares the row with the button. A hidden widget takes no room in a layout, so the indicator
    // stands where the button stood.
    working_ = new QWidget;
    working_->setObjectName(QStringLiteral("working"));
    auto* workingRow = new QHBoxLayout(working_);
    workingRow->setContentsMargins(0, 0, 0, 0);
    workingRow->setSpacing(kActionSpacing);
    workingRow->addWidget(new BusyIndicator(Kestrin::fixed(Qt::white)), 0, Qt::AlignVCenter);
    workingRow->addWidget(
        new KestrinText(content_.working, Kestrin::font(Kestrin::Family::geistMono, 13, QFont::DemiBold),
                        Kestrin::fixed(Qt::white)),
        0, Qt::AlignVCenter);
    actionRow->addWidget(working_);

    auto* details = new QWidget;
    auto* column = new QVBoxLayout(details);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new KestrinEyebrow(QStringLiteral("What it covers")));
    // Positions count from 0 but the printed numbers from 1, so Analyze's four rows read 1 to 4.
    for (qsizetype i = 0; i < content_.rows.size(); ++i)
        column->addWidget(new KestrinIndexRow(static_cast<int>(i + 1), content_.rows[i].title, content_.rows[i].detail,
                                              std::nullopt));

    hero_ = new KestrinHero(content_.title, content_.line, workspace_.busy(), false, actions, details);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(hero_);

    // The hero's button is the default action: Return presses it while the
    // landing is on screen and the button is offered.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        // A shortcut answers in the whole window by default, so the button needs no focus. Return
        // and the keypad's Enter are different keys to Qt, and each needs its own shortcut.
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // While a job runs the button is hidden, so the keys start nothing. Going through
            // click() keeps them on the same path as the mouse.
            if (button_->isVisible() && button_->isEnabled()) button_->click();
        });
    }

    connect(&workspace_, &Workspace::changed, this, [this](WorkspaceField field) {
        if (field == WorkspaceField::busy) refresh();
    });
    // Sets the first state without waiting for a change. It comes last because refresh uses hero_,
    // button_ and working_, which have no value before they are built.
    refresh();
}

void LandingHero::refresh() {
    // Read once, so that the stage, the button and the working row cannot disagree within one
    // refresh.
    const bool busy = workspace_.busy();
    hero_->setWorking(busy);
    button_->setVisible(!busy);
    working_->setVisible(busy);
}
