/*
 * Provides one recyclable row of the app table and the clickable headings above it. AppRow builds
 * its widgets once, without content, and display() fills them for whichever app the row stands for
 * at the time, returning early if what it compares is unchanged. The Remove button and the context
 * menu pass removals to SoftwareActions, with a flag that tells whether only the data should go.
 * SortHeader paints its title and chevron from its checked state and direction, which setSort()
 * supplies from outside; it does not choose the order itself.
 */
#include "pages/software/app_row.h"

#include "design/button_styles.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"
#include "pages/software/app_list.h"
#include "pages/software/software_actions.h"
#include "platform/file_name.h"
#include "workspace/page_blocks.h"
#include "workspace/workspace_state.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Kestrin::Family::geist;
using Kestrin::Family::geistMono;

constexpr int kIconSide = 30;
constexpr int kRowInset = 16;
constexpr int kColumnSpacing = 14;
constexpr int kChevron = 8;

QFont cellFont() { return Kestrin::font(geistMono, 12); }
QFont headerFont() { return Kestrin::font(geistMono, 11, QFont::DemiBold); }

// A fixed-width cell holding one line of text at its leading or trailing edge.
QWidget* cell(KestrinText* text, int width, Qt::Alignment alignment) {
    auto* box = new QWidget;
    box->setFixedWidth(width);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(text, 0, alignment | Qt::AlignVCenter);
    return box;
}

}  // namespace

AppRow::AppRow(Workspace& workspace, QWidget* parent) : QWidget(parent), workspace_(workspace) {
    setObjectName(QStringLiteral("appRow"));
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kRowInset, 0, kRowInset, 0);
    row->setSpacing(kColumnSpacing);

    icon_ = new QLabel;
    icon_->setFixedSize(kIconSide, kIconSide);
    icon_->setAccessibleName(QString());
    row->addWidget(icon_);

    auto* names = new QWidget;
    auto* column = new QVBoxLayout(names);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addStretch(1);
    name_ = new KestrinText(QString(), Kestrin::font(geist, 13, QFont::DemiBold), Kestrin::text);
    name_->setObjectName(QStringLiteral("appName"));
    version_ = new KestrinText(QString(), Kestrin::font(geistMono, 11), Kestrin::copy);
    version_->setObjectName(QStringLiteral("appVersion"));
    column->addWidget(name_);
    column->addWidget(version_);
    column->addStretch(1);
    // The width the names ask for is ignored, so a long name cannot push the other columns aside;
    // the stretch below gives them what is left. The icon and fixed cells take 514, six gaps 84
    // and the insets 32, together 630, so a row 900 wide leaves 270 for the names.
    names->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(names, 1);

    bundle_ = new KestrinText(QString(), cellFont(), Kestrin::text);
    bundle_->setObjectName(QStringLiteral("bundleSize"));
    data_ = new KestrinText(QString(), cellFont(), Kestrin::copy);
    data_->setObjectName(QStringLiteral("dataSize"));
    lastOpened_ = new KestrinText(QString(), cellFont(), Kestrin::text);
    lastOpened_->setObjectName(QStringLiteral("lastOpened"));
    added_ = new KestrinText(QString(), cellFont(), Kestrin::copy);
    added_->setObjectName(QStringLiteral("added"));
    // These widths, their order and the 84 of the Remove cell are repeated in the header row that
    // AppsPage builds. Change both together, or the headings no longer stand over their columns.
    row->addWidget(cell(bundle_, 90, Qt::AlignRight));
    row->addWidget(cell(data_, 90, Qt::AlignRight));
    row->addWidget(cell(lastOpened_, 120, Qt::AlignLeft));
    row->addWidget(cell(added_, 100, Qt::AlignLeft));

    remove_ = new QPushButton(QStringLiteral("Remove"));
    remove_->setObjectName(QStringLiteral("Remove"));
    Kestrin::setButtonRole(remove_, ButtonRole::destructive);
    // Reads app_ when clicked, not when connected, so a recycled row acts on the app it shows now.
    connect(remove_, &QPushButton::clicked, this, [this] {
        if (SoftwareActions* actions = SoftwareActions::of(workspace_)) actions->reviewApp(app_, false);
    });
    auto* removeCell = new QWidget;
    removeCell->setFixedWidth(84);
    auto* removeRow = new QHBoxLayout(removeCell);
    removeRow->setContentsMargins(0, 0, 0, 0);
    removeRow->addStretch(1);
    removeRow->addWidget(remove_);
    row->addWidget(removeCell);
}

void AppRow::display(const AppRecord& app, const std::optional<AppFootprint>& footprint, bool openNow,
                  const QString& lastOpened, const QString& added, const QIcon& icon) {
    // Sizes pour in one by one; most rows stay as they were.
    const auto same = [](const std::optional<AppFootprint>& a, const std::optional<AppFootprint>& b) {
        // Two unknown sizes count as equal, while an unknown and a known one differ, so the first
        // measured size gets through even if it is zero.
        if (!a || !b) return a.has_value() == b.has_value();
        return a->bundle == b->bundle && a->data == b->data && a->partial == b->partial;
    };
    // Until the first call shown_ is false, so a new row is filled even when the record equals the
    // blank app_. The icon is not compared: AppListView caches it by path, so an unchanged URL
    // brings the same one.
    if (shown_ && app_.url == app.url && app_.name == app.name && app_.version == app.version &&
        same(footprint_, footprint) && openNow_ == openNow && lastOpened_->text() == lastOpened &&
        added_->text() == added)
        return;
    shown_ = true;
    footprint_ = footprint;
    openNow_ = openNow;
    app_ = app;
    setAccessibleName(app.name);
    // Every row's button reads "Remove": a screen reader names the app too.
    remove_->setAccessibleName(QStringLiteral("Remove ") + platform::visibleFileName(app.name));
    name_->setText(app.name);
    version_->setText(app.version);
    bundle_->setText(AppList::bundleText(footprint));
    data_->setText(AppList::dataText(footprint));
    lastOpened_->setText(lastOpened);
    // Sets the colour in both cases, because a recycled row may still carry the one for an open
    // app.
    lastOpened_->setColour(openNow ? Kestrin::ColorToken(Kestrin::success) : Kestrin::ColorToken(Kestrin::text));
    added_->setText(added);
    icon_->setPixmap(icon.pixmap(kIconSide, kIconSide));
}

// Separate from display(), whose early return would skip a change that concerns only the busy
// state.
void AppRow::setBusy(bool busy) { remove_->setEnabled(!busy); }

void AppRow::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("appRowMenu"));
    // popup() returns at once and the menu lives on after this function, so it deletes itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The row may be given another app while the menu is open. The copy keeps the action on the
    // app that was clicked.
    const AppRecord app = app_;
    Workspace& ws = workspace_;
    for (const AppList::RowMenuItem& item : AppList::appRowMenu(app, ws.busy())) {
        QAction* action = menu->addAction(item.title);
        action->setEnabled(item.enabled);
        // kind is copied because the list of items is gone once the loop ends.
        connect(action, &QAction::triggered, this, [&ws, app, kind = item.action] {
            // Looked up only when an item is chosen, and may be null; the two removals then do
            // nothing, while reveal works without it.
            SoftwareActions* actions = SoftwareActions::of(ws);
            switch (kind) {
            case AppList::RowAction::reveal:
                PageBlocks::reveal(app.url);
                break;
            case AppList::RowAction::removeApp:
                if (actions) actions->reviewApp(app, false);
                break;
            case AppList::RowAction::clearData:
                if (actions) actions->reviewApp(app, true);
                break;
            }
        });
    }
    menu->popup(event->globalPos());
}

SortHeader::SortHeader(AppSort column, std::optional<int> width, Qt::Alignment alignment, QWidget* parent)
    : QAbstractButton(parent), column_(column), width_(width), alignment_(alignment) {
    setObjectName(QStringLiteral("Sort by ") + rawValue(column));
    setAccessibleName(QStringLiteral("Sort by ") + rawValue(column));
    setText(rawValue(column).toUpper());
    // A checkable button flips its own state on a click, so clicking the sorted column would leave
    // it unchecked until setSort() puts it right.
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    // A header without a width takes the space that the fixed ones leave.
    if (width_)
        setFixedWidth(*width_);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void SortHeader::setSort(AppSort sort, bool ascending) {
    setChecked(sort == column_);
    ascending_ = ascending;
    // When only the direction changes, the checked state stays the same and setChecked() causes no
    // repaint, so one is requested here.
    update();
}

QSize SortHeader::sizeHint() const {
    // Reserves the gap and chevron on unsorted headers too, so sorting does not change the hint: a
    // title 40 wide asks for 52.
    const int textWidth = QFontMetrics(headerFont()).horizontalAdvance(text()) + 4 + kChevron;
    return {width_.value_or(textWidth), 30};
}

void SortHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Kestrin::Scheme scheme = Kestrin::schemeOf(this);
    const QColor colour = isChecked() ? Kestrin::text(scheme) : Kestrin::copy(scheme);
    painter.setFont(headerFont());
    painter.setPen(colour);
    const int textWidth = QFontMetrics(headerFont()).horizontalAdvance(text());
    const int labelWidth = textWidth + (isChecked() ? 4 + kChevron : 0);
    // Right-aligned, the title and chevron move as one block. In a header 90 wide with a title of
    // 30, the title starts at 60 when unsorted; when sorted it starts at 48 and the chevron fills
    // 82 to 90.
    const int left = alignment_ & Qt::AlignRight ? width() - labelWidth : 0;
    painter.drawText(QRect(left, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    if (!isChecked()) return;
    // The chevron: up when ascending, down when descending.
    const QRectF box(left + textWidth + 4, (height() - kChevron) / 2.0, kChevron, kChevron);
    QPainterPath path;
    const double top = box.top() + 2;
    const double bottom = box.bottom() - 2;
    // y grows downwards, so the upward chevron starts and ends at bottom. With a height of 30 the
    // box begins at 11, top is 13 and bottom is 17.
    if (ascending_) {
        path.moveTo(box.left() + 1, bottom);
        path.lineTo(box.center().x(), top);
        path.lineTo(box.right() - 1, bottom);
    } else {
        path.moveTo(box.left() + 1, top);
        path.lineTo(box.center().x(), bottom);
        path.lineTo(box.right() - 1, top);
    }
    painter.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
}
