/*
 * Lays out a page's title row and keeps its indicator and button in step with the workspace's busy
 * state. headerAction describes the button for a page, makeActionButton turns that description
 * into a widget, and the constructor puts it at the end of the row. After that, refresh alone
 * changes what the row shows.
 */
#include "workspace/page_header.h"

#include "design/button_styles.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_text.h"
#include "design/window_scheme.h"
#include "workspace/busy_indicator.h"
#include "workspace/label_button.h"
#include "workspace/workspace_state.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int kTitleSpacing = 5;
constexpr int kRowMinimumGap = 10;

}  // namespace

// The returned actions hold the workspace by reference, so it must outlive any button made from
// them.
std::optional<ActionButton> headerAction(Workspace& workspace, Page page) {
    switch (page) {
    case Page::analyze:
        return ActionButton{QStringLiteral("Choose folder"), QStringLiteral("folder"),
                            [&workspace] { workspace.browse.set(true); }};
    case Page::ai:
        return ActionButton{QStringLiteral("Measure storage"), QStringLiteral("magnifyingglass"), [&workspace] {
                                // The action is looked up at the click, so one installed after the
                                // header was built still runs, and one not installed does nothing.
                                if (workspace.actions.scanAI) workspace.actions.scanAI();
                            }};
    default:
        return std::nullopt;
    }
}

QPushButton* makeActionButton(const ActionButton& button) {
    auto* pushButton = new LabelButton(button.title, button.icon);
    // The function is copied into the connection, because `button` may be a temporary or a local
    // that is gone by the time of the click.
    QObject::connect(pushButton, &QPushButton::clicked, pushButton, [action = button.action] {
        if (action) action();
    });
    return pushButton;
}

PageHeader::PageHeader(Workspace& workspace, Page page, QWidget* parent)
    : QWidget(parent), workspace_(workspace), page_(page), indicator_(new BusyIndicator(Kestrin::copy)) {
    setObjectName(QStringLiteral("pageHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(sidePadding, verticalPadding, sidePadding, verticalPadding);
    row->setSpacing(spacing);

    auto* column = new QVBoxLayout;
    column->setSpacing(kTitleSpacing);
    auto* title =
        new KestrinText(rawValue(page), Kestrin::font(Kestrin::Family::silkscreen, 28), Kestrin::Window::primaryText);
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setHeading(true);
    column->addWidget(title);
    auto* line =
        new KestrinText(subtitle(page), Kestrin::font(Kestrin::Family::geist, 13), Kestrin::Window::secondaryText);
    line->setObjectName(QStringLiteral("pageSubtitle"));
    column->addWidget(line);
    row->addLayout(column);
    // The fixed spacing guarantees at least 10 points after the titles; the stretch behind it
    // takes the rest and pushes the indicator and button to the right.
    row->addSpacing(kRowMinimumGap);
    row->addStretch(1);
    row->addWidget(indicator_, 0, Qt::AlignVCenter);
    // On pages without an action, action_ stays null, which refresh and callers of actionButton
    // have to allow for.
    if (const auto action = headerAction(workspace, page)) {
        action_ = makeActionButton(*action);
        row->addWidget(action_, 0, Qt::AlignVCenter);
    }

    connect(&workspace_, &Workspace::changed, this, [this](WorkspaceField field) {
        if (field == WorkspaceField::busy) refresh();
    });
    // A job may already be running when the header is made, so the first state is read here.
    refresh();
}

void PageHeader::refresh() {
    const bool busy = workspace_.busy();
    indicator_->setVisible(busy);
    if (action_) action_->setEnabled(!busy);
}
