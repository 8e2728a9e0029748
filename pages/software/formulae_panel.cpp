/*
 * Draws the formulae left by the search as rows under a disclosure and keeps them in step with the
 * workspace. Changes come in through `Workspace::changed`: a new tool list or search rebuilds the
 * rows, while a change of `busy` only switches their buttons. The expansion travels both ways
 * between the disclosure and `showingCommandLineTools`. A click on "Remove" goes to
 * `SoftwareActions::reviewTool`, which sets up a review and uninstalls nothing by itself.
 */
#include "pages/software/formulae_panel.h"

#include "design/button_styles.h"
#include "design/kestrin_eyebrow.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_panel.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"
#include "pages/software/formulae.h"
#include "pages/software/software_actions.h"
#include "platform/file_name.h"
#include "workspace/disclosure.h"
#include "workspace/workspace_state.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Kestrin::Family::geist;
using Kestrin::Family::geistMono;

constexpr int kPanelMargin = 16;
constexpr int kFormulaPadding = 8;
constexpr int kFormulaSpacing = 14;

// One formula: name, versions and "Remove", with a rule along its top.
class FormulaRow : public QWidget {
public:
    explicit FormulaRow(const InstalledCommandLineTool& tool) {
        setObjectName(QStringLiteral("formulaRow"));
        setAccessibleName(tool.name);
        auto* row = new QHBoxLayout(this);
        // The extra pixel on top is the rule drawn in paintEvent, so the texts keep 8 clear pixels
        // on both sides: margins of 9 above and 8 below.
        row->setContentsMargins(0, kFormulaPadding + 1, 0, kFormulaPadding);
        row->setSpacing(kFormulaSpacing);
        row->addWidget(new KestrinText(tool.name, Kestrin::font(geist, 13, QFont::DemiBold), Kestrin::text));
        row->addWidget(new KestrinText(tool.versions.join(QStringLiteral(", ")), Kestrin::font(geistMono, 11), Kestrin::copy));
        row->addStretch(1);
        remove_ = new QPushButton(QStringLiteral("Remove"));
        remove_->setObjectName(QStringLiteral("Remove"));
        // Every row's button reads just "Remove", so the accessible name adds the formula to tell
        // them apart.
        remove_->setAccessibleName(QStringLiteral("Remove ") + platform::visibleFileName(tool.name));
        Kestrin::setButtonRole(remove_, ButtonRole::destructive);
        row->addWidget(remove_);
    }

    QPushButton* remove() const { return remove_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width(), 1), Kestrin::rule(Kestrin::schemeOf(this)));
    }

private:
    QPushButton* remove_;
};

}  // namespace

FormulaePanel::FormulaePanel(Workspace& workspace, QWidget* parent) : QWidget(parent), workspace_(workspace) {
    setObjectName(QStringLiteral("formulaePanel"));
    Kestrin::kestrinPanel(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPanelMargin, kPanelMargin, kPanelMargin, kPanelMargin);
    column->setSpacing(0);

    rows_ = new QWidget;
    rows_->setObjectName(QStringLiteral("formulaRows"));
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);

    // The zero is a placeholder: rebuild() at the end of the constructor puts in the real count.
    disclosure_ = new Disclosure(formulaeLabel(0));
    label_ = new KestrinEyebrow(formulaeLabel(0));
    label_->setContentsMargins(0, 0, 0, 0);
    disclosure_->setLabel(label_);
    disclosure_->setContent(rows_);
    column->addWidget(disclosure_);
    connect(disclosure_, &Disclosure::expandedChanged, this, [this](bool expanded) {
        workspace_.showingCommandLineTools.set(expanded);
    });

    connect(&workspace_, &Workspace::changed, this, [this](WorkspaceField field) {
        switch (field) {
        case WorkspaceField::commandLineTools:
        case WorkspaceField::search:
            rebuild();
            break;
        case WorkspaceField::showingCommandLineTools:
            disclosure_->setExpanded(workspace_.showingCommandLineTools());
            break;
        case WorkspaceField::busy:
            refreshState();
            break;
        default:
            break;
        }
    });
    // The signal reports later changes only, so the state the workspace already has is read once
    // here.
    disclosure_->setExpanded(workspace_.showingCommandLineTools());
    rebuild();
}

QAbstractButton* FormulaePanel::disclosure() const { return disclosure_->button(); }

void FormulaePanel::rebuild() {
    const QList<InstalledCommandLineTool> shown = formulaeShown(workspace_.commandLineTools(), workspace_.search());
    // A taken layout item belongs to the caller and does not own its widget, so both are deleted.
    // This leaves the pointers in removeButtons_ dangling until the clear() below, which has to
    // come before refreshState() walks them.
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    removeButtons_.clear();
    for (const InstalledCommandLineTool& tool : shown) {
        auto* row = new FormulaRow(tool);
        // `tool` is captured by copy because `shown` ends with this call, while the button can be
        // clicked long after.
        connect(row->remove(), &QPushButton::clicked, this, [this, tool] {
            if (SoftwareActions* actions = SoftwareActions::of(workspace_)) actions->reviewTool(tool);
        });
        removeButtons_.append(row->remove());
        rowsLayout_->addWidget(row);
    }
    disclosure_->setTitle(formulaeLabel(shown.size()));
    label_->setText(formulaeLabel(shown.size()).toUpper());
    setVisible(!shown.isEmpty());
    // New buttons start enabled; without this, a search typed during a running job would offer
    // "Remove" again.
    refreshState();
}

void FormulaePanel::refreshState() {
    for (QWidget* button : removeButtons_) button->setEnabled(!workspace_.busy());
}
