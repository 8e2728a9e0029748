/*
 * Shows the outdated packages held by the workspace as two sections of rows, with panels for the
 * states before a check and for an empty result. Workspace changes drive it: new updates go
 * through the page's refresh into each section, which stores the list and then resets its lazy
 * rows; a change of `busy` touches just the rows already made. Rows are built on demand from the
 * section's stored list. A press on a row's button hands its package and kind to SoftwareActions.
 */
#include "pages/software/updates_page.h"

#include "design/button_styles.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_panel.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"
#include "workspace/lazy_rows.h"
#include "pages/software/package_upgrade.h"
#include "pages/software/software_actions.h"
#include "platform/file_name.h"
#include "workspace/page_blocks.h"
#include "workspace/page_catalog.h"
#include "workspace/workspace_state.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

using Kestrin::Family::geist;
using Kestrin::Family::geistMono;

constexpr int kUpdatePadding = 12;
constexpr int kUpdateSpacing = 10;
constexpr int kLineSpacing = 4;
constexpr int kSectionSpacing = 8;

QVBoxLayout* bareColumn(QWidget* widget, int spacing) {
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

}  // namespace

PackageRow::PackageRow(const PackageUpdate& package, const QString& kind, Workspace& workspace, QWidget* parent)
    : QWidget(parent), package_(package), workspace_(workspace) {
    setObjectName(QStringLiteral("packageRow"));
    setAccessibleName(package.name);
    auto* row = new QHBoxLayout(this);
    // The extra point at the bottom holds the rule that paintEvent draws: 12 + 38 + 13 makes the
    // 63 of PackageRow::height.
    row->setContentsMargins(kUpdatePadding, kUpdatePadding, kUpdatePadding, kUpdatePadding + 1);
    row->setSpacing(kUpdateSpacing);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(kLineSpacing);
    lines->addStretch(1);
    auto* name = new KestrinText(package.name, Kestrin::font(geist, 13, QFont::DemiBold), Kestrin::Window::primaryText);
    name->setObjectName(QStringLiteral("packageName"));
    lines->addWidget(name);
    auto* versions = new KestrinText(updateVersionLine(package), Kestrin::font(geistMono, 11), Kestrin::Window::secondaryText);
    versions->setObjectName(QStringLiteral("versionLine"));
    lines->addWidget(versions);
    lines->addStretch(1);
    row->addLayout(lines);
    row->addStretch(1);

    // A row that offers no update ends here, so `review_` stays null; refresh and callers of
    // reviewButton have to allow for that.
    if (!offersUpdate(package)) {
        auto* pinned = new KestrinText(QStringLiteral("Pinned"), Kestrin::font(geist, 13), Kestrin::Window::secondaryText);
        pinned->setObjectName(QStringLiteral("pinned"));
        row->addWidget(pinned, 0, Qt::AlignVCenter);
        return;
    }
    review_ = new QPushButton(Kestrin::buttonText(QStringLiteral("Review update")));
    review_->setObjectName(QStringLiteral("reviewUpdate"));
    // Named with its package, as the row shows it: every row has one.
    review_->setAccessibleName(QStringLiteral("Review update ") + platform::visibleFileName(package.name));
    review_->setAutoDefault(false);
    row->addWidget(review_, 0, Qt::AlignVCenter);
    // The package and its kind go with the press, whatever the list holds by then.
    connect(review_, &QPushButton::clicked, this, [this, kind] {
        // `of` can give null, and then the press does nothing.
        if (SoftwareActions* actions = SoftwareActions::of(workspace_)) actions->upgrade(package_, kind);
    });
    // A row may be made while a job runs, so the button takes its enabled state at once rather
    // than at the next change of `busy`.
    refresh();
}

void PackageRow::refresh() {
    if (review_) review_->setEnabled(canReviewUpdate(package_, workspace_.busy()));
}

void PackageRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The class's own constant `height` hides QWidget::height(), hence the qualified call. The
    // rule fills the last pixel row: y 62 in a row 63 high.
    painter.fillRect(QRect(0, QWidget::height() - 1, width(), 1), Kestrin::Window::outline(Kestrin::schemeOf(this)));
}

PackageSection::PackageSection(const QString& title, QString kind, Workspace& workspace, QWidget* parent)
    : QWidget(parent), kind_(std::move(kind)), workspace_(workspace) {
    setObjectName(title);
    QVBoxLayout* column = bareColumn(this, kSectionSpacing);
    auto* heading = new KestrinText(title, Kestrin::font(geist, 13, QFont::DemiBold), Kestrin::Window::primaryText);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    column->addWidget(heading);

    auto* panel = new KestrinPanel;
    panel->setObjectName(QStringLiteral("packagePanel"));
    rows_ = new LazyRows(PackageRow::height, [this](qsizetype index) -> QWidget* {
        // An index past the current list gets a blank widget instead of reading beyond its end.
        if (index >= packages_.size()) return new QWidget;
        return new PackageRow(packages_[index], kind_, workspace_);
    });
    // A running job disables every "Review update" (see canReviewUpdate).
    rows_->setAllShut([this] { return workspace_.busy(); });
    // A row is identified by its package's name; an index past the end gives an empty string,
    // matching the guard above.
    rows_->setIdentity([this](qsizetype index) { return index < packages_.size() ? packages_[index].name : QString(); });
    bareColumn(panel, 0)->addWidget(rows_);
    column->addWidget(panel);
    setVisible(false);
}

void PackageSection::setPackages(QList<PackageUpdate> packages) {
    // Stored first: the callbacks given to `rows_` read `packages_`, and a reset before the move
    // would let them see the old list.
    packages_ = std::move(packages);
    setVisible(!packages_.isEmpty());
    rows_->reset(packages_.size());
}

QList<PackageRow*> PackageSection::rows() const {
    QList<PackageRow*> made;
    for (const auto& [index, row] : rows_->rows()) {
        // The cast drops the blank widgets that stand in for an index out of range.
        if (auto* package = qobject_cast<PackageRow*>(row)) made.append(package);
    }
    return made;
}

void PackageSection::refreshRows() {
    for (PackageRow* row : rows()) row->refresh();
}

UpdatesPage::UpdatesPage(Workspace& workspace, QWidget* parent) : QWidget(parent), workspace_(workspace) {
    setObjectName(QStringLiteral("updatesPage"));
    QVBoxLayout* stack = bareColumn(this, pageStackSpacing(Page::packages));
    unchecked_ = PageBlocks::empty(QStringLiteral("Check installed Homebrew packages"),
                                   QStringLiteral("See the installed and available version before choosing an update."),
                                   QStringLiteral("shippingbox.and.arrow.backward"));
    upToDate_ = PageBlocks::empty(QStringLiteral("No available updates"),
                                  QStringLiteral("Homebrew did not report any outdated packages."),
                                  QStringLiteral("checkmark.circle"));
    formulae_ = new PackageSection(QStringLiteral("Formulae"), PackageKind::formula, workspace_);
    casks_ = new PackageSection(QStringLiteral("Casks"), PackageKind::cask, workspace_);
    // A braced list needs one element type, so the two sections are cast to QWidget* like the
    // panels.
    for (QWidget* part : {unchecked_, upToDate_, static_cast<QWidget*>(formulae_), static_cast<QWidget*>(casks_)})
        stack->addWidget(part);
    stack->addStretch(1);

    connect(&workspace_, &Workspace::changed, this, [this](WorkspaceField field) {
        if (field == WorkspaceField::packageUpdates) {
            refresh();
        } else if (field == WorkspaceField::busy) {
            formulae_->refreshRows();
            casks_->refreshRows();
        }
    });
    refresh();
}

void UpdatesPage::refresh() {
    const std::optional<PackageUpdates>& updates = workspace_.packageUpdates();
    // False before a check too, so the two panels never show together. With three formulae and no
    // casks it is false as well: both panels hide, Formulae shows and Casks hides itself.
    const bool none = updates && updates->formulae.isEmpty() && updates->casks.isEmpty();
    unchecked_->setVisible(!updates);
    upToDate_->setVisible(none);
    // Without a result both sections get an empty list, which hides them.
    formulae_->setPackages(updates ? updates->formulae : QList<PackageUpdate>{});
    casks_->setPackages(updates ? updates->casks : QList<PackageUpdate>{});
}
