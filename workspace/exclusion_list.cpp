#include "workspace/exclusion_list.h"

#include "design/button_styles.h"
#include "design/kestrin_eyebrow.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"
#include "workspace/elided_text.h"
#include "workspace/label_button.h"
#include "workspace/workspace_state.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMinimumGap = 8;

}  // namespace

QString ExclusionPanel::emptyText() {
    return QStringLiteral(
        "Nothing is excluded yet. Use \u201cAlways keep this\u201d on any item in Review, or add a file or folder "
        "here.");
}

ExclusionPanel::ExclusionPanel(Workspace& workspace, QWidget* parent)
    : KestrinPanel(parent), workspace_(workspace), entries_(new QVBoxLayout) {
    setObjectName(QStringLiteral("Never clean"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(spacing);

    auto* top = new QHBoxLayout;
    top->addWidget(new KestrinEyebrow(QStringLiteral("Never clean")), 1, Qt::AlignVCenter);
    auto* add = new LabelButton(QStringLiteral("Add exclusion"), QStringLiteral("plus"), LabelButton::Label::iconOnly);
    connect(add, &QAbstractButton::clicked, this, [this] { workspace_.browseExclusion.set(true); });
    top->addWidget(add, 0, Qt::AlignVCenter);
    column->addLayout(top);

    entries_->setContentsMargins(0, 0, 0, 0);
    entries_->setSpacing(spacing);
    column->addLayout(entries_);

    connect(&workspace_, &Workspace::changed, this, [this](WorkspaceField field) {
        if (field == WorkspaceField::exclusionJSON) rebuild();
    });
    rebuild();
}

void ExclusionPanel::rebuild() {
    while (QLayoutItem* item = entries_->takeAt(0)) {
        // Later: the row may hold the button whose click is being handled.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const QStringList entries = Workspace::ordered(workspace_.exclusions());
    if (entries.isEmpty()) {
        auto* empty =
            new KestrinText(emptyText(), Kestrin::font(Kestrin::Family::geist, 12), Kestrin::Window::secondaryText);
        empty->setObjectName(QStringLiteral("exclusionsEmpty"));
        empty->setWrapping(true);
        entries_->addWidget(empty);
        return;
    }
    for (const QString& entry : entries) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("exclusion"));
        row->setAccessibleName(entry);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(new ElidedText(entry, Kestrin::font(Kestrin::Family::geistMono, 11),
                                         Kestrin::Window::primaryText, Qt::ElideMiddle),
                          1, Qt::AlignVCenter);
        layout->addSpacing(kMinimumGap);
        auto* remove = new QPushButton(QStringLiteral("Remove exclusion"));
        remove->setObjectName(QStringLiteral("Remove exclusion"));
        Kestrin::setButtonRole(remove, ButtonRole::destructive);
        connect(remove, &QPushButton::clicked, this, [this, entry] {
            QSet<QString> remaining = workspace_.exclusions();
            remaining.remove(entry);
            workspace_.setExclusions(remaining);
        });
        layout->addWidget(remove, 0, Qt::AlignVCenter);
        entries_->addWidget(row);
    }
}
