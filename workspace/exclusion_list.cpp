#include "workspace/exclusion_list.h"

#include "design/button_styles.h"
#include "design/kestrin_eyebrow.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"
#include "workspace/elided_text.h"
#include "workspace/exclusion_list_model.h"
#include "workspace/label_button.h"
#include "workspace/lazy_rows.h"
#include "workspace/workspace_state.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kMinimumGap = 8;

// One entry: its text in full, truncated in the middle, and its
// "Remove exclusion" button. Pointed at another entry as the list scrolls.
class ExclusionRow : public QWidget {
public:
    ExclusionRow()
        : text_(new ElidedText(QString(), Kestrin::font(Kestrin::Family::geistMono, 11), Kestrin::Window::primaryText,
                               Qt::ElideMiddle)),
          remove_(new QPushButton(QStringLiteral("Remove exclusion"))) {
        setObjectName(QStringLiteral("exclusion"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(text_, 1, Qt::AlignVCenter);
        layout->addSpacing(kMinimumGap);
        remove_->setObjectName(QStringLiteral("Remove exclusion"));
        Kestrin::setButtonRole(remove_, ButtonRole::destructive);
        layout->addWidget(remove_, 0, Qt::AlignVCenter);
    }

    void bind(qsizetype index, const QString& entry) {
        index_ = index;
        setAccessibleName(entry);
        text_->setText(entry);
        // Named with its entry as the row shows it, so that each row's
        // button says which entry it removes.
        remove_->setAccessibleName(QStringLiteral("Remove exclusion ") + text_->text());
    }

    qsizetype index() const { return index_; }
    QPushButton* removeButton() const { return remove_; }

private:
    ElidedText* text_;
    QPushButton* remove_;
    qsizetype index_ = -1;
};

}  // namespace

QString ExclusionPanel::emptyText() {
    return QStringLiteral(
        "Nothing is excluded yet. Use \u201cAlways keep this\u201d on any item in Review, or add a file or folder "
        "here.");
}

ExclusionPanel::ExclusionPanel(Workspace& workspace, QWidget* parent)
    : KestrinPanel(parent), workspace_(workspace), model_(new ExclusionListModel(workspace, this)),
      empty_(new KestrinText(emptyText(), Kestrin::font(Kestrin::Family::geist, 12), Kestrin::Window::secondaryText)) {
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

    empty_->setObjectName(QStringLiteral("exclusionsEmpty"));
    empty_->setWrapping(true);
    column->addWidget(empty_);

    // Every row as high as one made now: each holds one line and a button.
    const int rowHeight = std::make_unique<ExclusionRow>()->sizeHint().height();
    rows_ = new LazyRows(
        rowHeight, [this](qsizetype index) { return makeRow(index); },
        [this](QWidget* row, qsizetype index) { bindRow(row, index); });
    rows_->setSpacing(spacing);
    rows_->setIdentity([this](qsizetype index) {
        const auto& entries = model_->entries();
        return index < entries.size() ? entries[index].toString() : QString();
    });
    column->addWidget(rows_);

    connect(model_, &QAbstractItemModel::modelReset, this, &ExclusionPanel::refresh);
    refresh();
}

QWidget* ExclusionPanel::makeRow(qsizetype index) {
    auto* row = new ExclusionRow;
    connect(row->removeButton(), &QPushButton::clicked, this, [this, row] { model_->remove(int(row->index())); });
    bindRow(row, index);
    return row;
}

void ExclusionPanel::bindRow(QWidget* row, qsizetype index) {
    const auto& entries = model_->entries();
    static_cast<ExclusionRow*>(row)->bind(index, index < entries.size() ? entries[index].toString() : QString());
}

void ExclusionPanel::refresh() {
    const qsizetype count = model_->rowCount();
    empty_->setVisible(count == 0);
    // The rows first: a row that held the focus hands it on while the list
    // still shows, to the entry after it, else to the one before it, else
    // (the last one gone) to the control before the list.
    rows_->reset(count);
    rows_->setVisible(count > 0);
}

// A list out of sight is not read again at every change, only once when it
// comes back into sight.
void ExclusionPanel::showEvent(QShowEvent* event) {
    KestrinPanel::showEvent(event);
    model_->setFollowing(true);
}

void ExclusionPanel::hideEvent(QHideEvent* event) {
    KestrinPanel::hideEvent(event);
    model_->setFollowing(false);
}
