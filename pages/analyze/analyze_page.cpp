/*
 * Builds the Analyze page and keeps it in step with the workspace. The constructor makes the
 * lasting widgets once, connects to Workspace::changed, and then runs the refresh functions to
 * draw the state already there. Buttons call the actions or set a workspace field; the change
 * comes back through the signal, which picks the refresh functions that field concerns. The
 * overview panel and the note are rebuilt on refresh, while list rows are made or rebound on
 * demand from an index into the current report, so each use of an index is checked against that
 * report.
 */
#include "pages/analyze/analyze_page.h"

#include "design/kestrin_fonts.h"
#include "design/kestrin_panel.h"
#include "design/kestrin_text.h"
#include "pages/analyze/analysis_row.h"
#include "pages/analyze/analyze_actions.h"
#include "pages/analyze/analyze_rules.h"
#include "pages/analyze/disk_map.h"
#include "pages/analyze/large_files.h"
#include "workspace/lazy_rows.h"
#include "pages/analyze/row_widgets.h"
#include "platform/file_name.h"
#include "workspace/disclosure.h"
#include "workspace/label_button.h"
#include "workspace/page_blocks.h"
#include "workspace/page_catalog.h"
#include "workspace/tab_order.h"
#include "workspace/workspace_state.h"

#include <QAbstractScrollArea>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

using Kestrin::Family::geist;
using Kestrin::Family::geistMono;

constexpr int kDisplayWidth = 147;
constexpr int kBarWidth = 120;
constexpr int kPanelPadding = 13;

// The analysed folder's full path on one line, cut in the middle when the
// toolbar is narrow; selectable. Its accessible name keeps the whole path.
class FolderPath : public QLabel {
public:
    FolderPath() {
        setObjectName(QStringLiteral("folderPath"));
        setFont(Kestrin::font(geistMono, 12));
        // A folder name may hold characters that look like markup; plain text shows them as they
        // are.
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A label's width hint follows its text. Ignoring it lets a long path shrink to the space
        // the toolbar has left instead of forcing the toolbar wider.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    void setPath(const QString& path) {
        // As written, so that no folder's name reads as another.
        path_ = platform::visibleFileName(path);
        setAccessibleName(path_);
        elide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    // Cuts from the stored path, not from the text on show, so a widened toolbar brings back what
    // was cut. The lower bound keeps the width positive when the label has none yet.
    void elide() { setText(fontMetrics().elidedText(path_, Qt::ElideMiddle, std::max(width(), 1))); }

    QString path_;
};

// Puts `content` in `holder` in place of what it held; none leaves it empty.
void replace(QWidget* holder, QWidget* content) {
    QLayout* layout = holder->layout();
    // takeAt hands the item over to the caller, and an item does not own its widget, so both are
    // deleted. For an item without a widget the first delete gets null and does nothing.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (content) {
        layout->addWidget(content);
        gatherTabStops(holder);
    }
    // A hidden widget takes neither room nor spacing in the column, so an empty holder leaves no
    // gap.
    holder->setVisible(content != nullptr);
}

// Makes a named, empty place in the column, hidden until it has something to show. Its layout has
// no margins of its own, so the content lines up with the page's other parts.
QWidget* holder(const QString& name) {
    auto* widget = new QWidget;
    widget->setObjectName(name);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    widget->setVisible(false);
    return widget;
}

// The view the page scrolls in, or none.
QAbstractScrollArea* scrollAreaAround(QWidget* widget) {
    // Starts at the parent and returns the nearest match. The callers take null to mean that there
    // is no scroll position to look after.
    for (QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(ancestor)) return area;
    }
    return nullptr;
}

KestrinText* label(const QString& text, const QFont& font, Kestrin::ColorToken colour) {
    return new KestrinText(text, font, std::move(colour));
}

}  // namespace

const QList<std::uint32_t>& AnalyzePage::mapColors() {
    // Static, so the returned reference stays valid after the call.
    static const QList<std::uint32_t> colours{0x1540E8, 0x14308F, 0x2B55E6, 0x22389F, 0x1A47D4, 0x102A80};
    return colours;
}

AnalyzePage::AnalyzePage(Workspace& workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace), actions_(AnalyzeActions::of(workspace)) {
    setObjectName(QStringLiteral("analyzePage"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(pageStackSpacing(Page::analyze));

    // The widgets are added from top to bottom, and showSelectionBar relies on this order to tell
    // what lies above the bar from what lies below it.
    column_->addWidget(toolbar());
    overview_ = holder(QStringLiteral("overview"));
    column_->addWidget(overview_);
    column_->addWidget(selectionBar());
    note_ = holder(QStringLiteral("analysisNote"));
    column_->addWidget(note_);
    largeFiles_ = holder(QStringLiteral("largeFiles"));
    largeFiles_->layout()->setContentsMargins(4, 0, 4, 0);
    // One disclosure serves for the page's whole life. The zero in its title is a placeholder in a
    // hidden group: refreshLargeFiles sets the real count before showing rows.
    disclosure_ = new Disclosure(LargeFiles::title(0));
    largeFiles_->layout()->addWidget(disclosure_);
    column_->addWidget(largeFiles_);
    empty_ = PageBlocks::empty(QStringLiteral("No measured entries"),
                               QStringLiteral("Choose another folder or adjust disk permissions in System Settings."),
                               QStringLiteral("folder"));
    column_->addWidget(empty_);
    map_ = new DiskMap([this](const DiskEntry& entry) { actions_.showAnalysisEntry(entry); }, mapColors());
    column_->addWidget(map_);

    listPanel_ = new KestrinPanel;
    listPanel_->setObjectName(QStringLiteral("entryList"));
    auto* listColumn = new QVBoxLayout(listPanel_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    // The list fetches its content through these two functions: makeRow builds a widget for an
    // index, and bindRow gives an existing widget another entry.
    rows_ = new LazyRows(
        rowHeight, [this](qsizetype index) { return makeRow(index); },
        [this](QWidget* row, qsizetype index) { bindRow(row, index); });
    // A running job disables every control of a row (AnalysisRow::refresh).
    rows_->setAllShut([this] { return workspace_.busy(); });
    // A row is known by its entry's URL rather than its index, because an index means another
    // entry once the report is pruned or replaced. Without a report, or past its end, the identity
    // is empty.
    rows_->setIdentity([this](qsizetype index) {
        const std::optional<DiskReport>& analysis = workspace_.analysis();
        return analysis && index < analysis->entries.size() ? analysis->entries[index].url : QString();
    });
    listColumn->addWidget(rows_);
    column_->addWidget(listPanel_);

    // Passing the page as context ends the connection when the page is destroyed, which matters
    // because the workspace can outlive it.
    connect(&workspace_, &Workspace::changed, this, [this](WorkspaceField field) {
        switch (field) {
        // A job starting or ending changes what may be clicked all over the page. The overview's
        // buttons take their enabled state when built, so that panel is rebuilt; the map is
        // switched directly.
        case WorkspaceField::busy:
            refreshToolbar();
            refreshOverview();
            refreshSelectionBar();
            refreshLargeFiles();
            map_->setEnabled(!workspace_.busy());
            refreshRows();
            break;
        case WorkspaceField::folder:
            refreshToolbar();
            // Another folder starts at its path and map; the same one scanned again keeps its place.
            if (QAbstractScrollArea* area = scrollAreaAround(this)) area->verticalScrollBar()->setValue(0);
            break;
        // The toolbar shows the choice, but the map's visibility is decided in refreshAnalysis, so
        // both must run.
        case WorkspaceField::showAnalysisMap:
            refreshToolbar();
            refreshAnalysis();
            break;
        case WorkspaceField::diskOverview:
            refreshOverview();
            break;
        case WorkspaceField::analysisSelection:
            refreshSelectionBar();
            refreshRows();
            break;
        case WorkspaceField::analysis:
            refreshAnalysis();
            break;
        case WorkspaceField::largeFiles:
            refreshLargeFiles();
            break;
        // Only arriving at this page matters. The rows are checked again then, as the files may
        // have changed while another page was shown.
        case WorkspaceField::page:
            if (workspace_.page() == Page::analyze) refreshRows();
            break;
        default:
            break;
        }
    });
    // The signal reports only later changes, so a report or selection made before the page existed
    // is drawn here.
    refreshToolbar();
    refreshOverview();
    refreshSelectionBar();
    refreshAnalysis();
    refreshLargeFiles();
    map_->setEnabled(!workspace_.busy());
}

QWidget* AnalyzePage::toolbar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("analyzeToolbar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);

    parentButton_ = new LabelButton(QStringLiteral("Parent folder"), QStringLiteral("arrow.up"), LabelButton::Label::iconOnly);
    // The folder is read when the button is clicked, not captured now, so the step up starts from
    // the folder then shown.
    connect(parentButton_, &QAbstractButton::clicked, this,
            [this] { actions_.analyze(AnalyzeRules::parentFolder(workspace_.folder())); });
    row->addWidget(parentButton_);

    auto* path = new FolderPath;
    path_ = path;
    // The stretch gives the path all the width the fixed controls leave over; with its ignored
    // width hint it claims none by itself.
    row->addWidget(path_, 1);
    row->addSpacing(10);

    auto* display = new QWidget;
    display->setObjectName(QStringLiteral("Display"));
    display->setAccessibleName(QStringLiteral("Display"));
    display->setFixedWidth(kDisplayWidth);
    auto* segments = new QHBoxLayout(display);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    auto* group = new QButtonGroup(display);
    // Exclusive, so a click on the chosen segment leaves it checked and one display stays chosen.
    group->setExclusive(true);
    mapChoice_ = RowWidgets::segment(QStringLiteral("Map"), QStringLiteral("rectangle.split.3x3"));
    listChoice_ = RowWidgets::segment(QStringLiteral("List"), QStringLiteral("list.bullet"));
    for (QAbstractButton* choice : {mapChoice_, listChoice_}) {
        group->addButton(choice);
        segments->addWidget(choice, 1);
    }
    // `clicked` comes from the user and not from setChecked, so refreshToolbar can check the
    // segments without writing the state back.
    connect(mapChoice_, &QAbstractButton::clicked, this, [this] { workspace_.showAnalysisMap.set(true); });
    connect(listChoice_, &QAbstractButton::clicked, this, [this] { workspace_.showAnalysisMap.set(false); });
    row->addWidget(display);

    // The first press, with no overview shown, may use cached sizes. A press while one is shown
    // passes true and measures afresh.
    overviewButton_ = RowWidgets::button(QStringLiteral("Overview"),
                                         [this] { actions_.loadOverview(workspace_.diskOverview().has_value()); });
    row->addWidget(overviewButton_);
    scanButton_ = RowWidgets::button(QStringLiteral("Scan folder"), [this] { actions_.analyze(workspace_.folder()); });
    row->addWidget(scanButton_);
    return bar;
}

QWidget* AnalyzePage::selectionBar() {
    selection_ = new QWidget;
    selection_->setObjectName(QStringLiteral("selection"));
    auto* row = new QHBoxLayout(selection_);
    row->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel;
    text->setObjectName(QStringLiteral("selectionSummary"));
    text->setTextFormat(Qt::PlainText);
    text->setFont(Kestrin::font(geistMono, 12));
    selectionText_ = text;
    row->addWidget(selectionText_);
    row->addStretch(1);
    selectionButtons_ = {
        RowWidgets::button(QStringLiteral("Clear selection"), [this] { workspace_.analysisSelection.set({}); }),
        RowWidgets::button(
            QStringLiteral("Move to Trash"),
            [this] {
                // The selection is read at the click and sorted, so the prompt names the items in
                // the same order as they are handed on for the move.
                actions_.confirmTrash(AnalyzeRules::trashOrder(workspace_.analysisSelection()),
                                      Storage::TrashMode::analysis);
            },
            true),
    };
    for (QPushButton* button : selectionButtons_) row->addWidget(button);
    return selection_;
}

void AnalyzePage::refreshToolbar() {
    const bool busy = workspace_.busy();
    const QString folder = workspace_.folder();
    // The root is its own parent in AnalyzeRules::parentFolder, so going up from there would only
    // scan it again.
    parentButton_->setEnabled(!busy && folder != QStringLiteral("/"));
    // The member is declared as a QLabel because FolderPath is local to this file; toolbar() put a
    // FolderPath in it, which makes the cast valid.
    static_cast<FolderPath*>(path_)->setPath(folder);
    // One of the two calls passes true, and the exclusive group then unchecks the other segment.
    // The call with false cannot leave both unchecked, as the group ignores unchecking its checked
    // button.
    mapChoice_->setChecked(workspace_.showAnalysisMap());
    listChoice_->setChecked(!workspace_.showAnalysisMap());
    overviewButton_->setEnabled(!busy);
    scanButton_->setEnabled(!busy);
}

void AnalyzePage::refreshOverview() {
    if (!workspace_.diskOverview()) {
        replace(overview_, nullptr);
        return;
    }
    const DiskReport& overview = *workspace_.diskOverview();
    // Built whole on each refresh and swapped in at the end, so no row or button of an earlier
    // overview has to be updated.
    auto* panel = new KestrinPanel;
    panel->setObjectName(QStringLiteral("overviewPanel"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
    // The row's own spacing, not the column's none: the ring of "Hide" lies
    // in the gap beside it, over no letter of the caption.
    header->setSpacing(panel->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, panel));
    header->addWidget(label(QStringLiteral("Overview"), Kestrin::font(geist, 13, QFont::DemiBold), Kestrin::Window::primaryText));
    header->addStretch(1);
    header->addWidget(label(QStringLiteral("Sizes are cached for 7 days"), Kestrin::font(geist, 11),
                            Kestrin::Window::secondaryText));
    header->addWidget(RowWidgets::linkButton(QStringLiteral("Hide"), [this] { workspace_.diskOverview.set(std::nullopt); }));
    column->addLayout(header);

    // One scale for all the bars, so that their lengths can be compared with one another.
    const double scale = AnalyzeRules::overviewScale(overview);
    for (const DiskEntry& entry : overview.entries) {
        auto* content = new QWidget;
        auto* line = new QHBoxLayout(content);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        line->addWidget(PageBlocks::entryLabel(entry), 1);
        auto* bar = new QProgressBar;
        bar->setRange(0, 1000);
        // The share from 0 to 1 becomes thousandths, rounded: 0.2537 gives 254 of 1000.
        bar->setValue(int(std::lround(AnalyzeRules::overviewShare(entry, scale) * 1000)));
        bar->setTextVisible(false);
        bar->setFixedSize(kBarWidth, 6);
        line->addWidget(bar, 0, Qt::AlignVCenter);
        auto* rowFrame = new DividedRow;
        auto* rowLayout = new QVBoxLayout(rowFrame);
        rowLayout->setContentsMargins(kPanelPadding, 4, kPanelPadding, 5);
        // The button's action keeps this copy, since the entry it came from goes away when the
        // overview is replaced.
        const QString url = entry.url;
        const QString name = platform::visibleFileName(entry.name);
        QAbstractButton* button = RowWidgets::plainButton(name, content, [this, url] { actions_.analyze(url); });
        // Nothing updates this button later; a change of `busy` builds the panel again with the
        // new state.
        button->setEnabled(!workspace_.busy());
        rowLayout->addWidget(button);
        column->addWidget(rowFrame);
    }
    replace(overview_, panel);
}

void AnalyzePage::refreshSelectionBar() {
    const QHash<QString, DiskEntry>& selection = workspace_.analysisSelection();
    selectionText_->setText(AnalyzeRules::selectionSummary(selection));
    for (QPushButton* button : selectionButtons_) button->setEnabled(!workspace_.busy());
    // The bar is touched only when it must come or go: empty but showing, or filled but hidden.
    // Adding a second item changes the text alone, without moving the view. isVisibleTo ignores
    // whether the page itself is on screen, so the test also holds while another page is open.
    if (selection.isEmpty() == selection_->isVisibleTo(this)) showSelectionBar(!selection.isEmpty());
}

// Shows or hides the bar and, if its place is above the visible part, scrolls by as much as the
// content moved. If the widget below it stood at -100 and a bar taking 40 pixels pushes it to -60,
// the scroll value grows by 40, from 300 to 340, and the rows stay put. Hiding the bar takes the
// 40 off again.
void AnalyzePage::showSelectionBar(bool shown) {
    // What lies below the bar's place, and where the place begins.
    QWidget* below = nullptr;
    int place = 0;
    bool past = false;
    for (int i = 0; i < column_->count(); ++i) {
        QWidget* widget = column_->itemAt(i)->widget();
        // The bar itself only marks the point passed. It is not measured, so the result is the
        // same whether it is showing or hidden.
        if (!widget || widget == selection_) {
            past = past || widget == selection_;
            continue;
        }
        // Hidden widgets take no room, so they can neither set the place nor serve as the fixed
        // point below.
        if (!widget->isVisibleTo(this)) continue;
        if (past) {
            below = widget;
            break;
        }
        // Overwritten by each visible widget above the bar, so the last one counts. QRect::bottom
        // is the last pixel row inside, hence the 1: a widget at 0 with height 30 has bottom 29
        // and ends at 30, to which the spacing is added.
        place = widget->geometry().bottom() + 1 + column_->spacing();
    }
    QAbstractScrollArea* area = scrollAreaAround(this);
    // A bar that comes or goes above the view would move every row under
    // the pointer by its height, so that the next click lands on another
    // row: the view moves with them. One in view is let show.
    const bool above = area && below && isVisible() && mapTo(area->viewport(), QPoint(0, place)).y() < 0;
    const int before = above ? below->mapTo(area->viewport(), QPoint(0, 0)).y() : 0;
    selection_->setVisible(shown);
    if (!above) return;
    // The page, the view's content and its range take the new height now.
    for (int round = 0; round < 3; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScrollBar* bar = area->verticalScrollBar();
    // The scroll bar clamps the value to its range; with the range of the old layout, a view near
    // the end could not move far enough.
    bar->setValue(bar->value() + below->mapTo(area->viewport(), QPoint(0, 0)).y() - before);
}

void AnalyzePage::refreshAnalysis() {
    const std::optional<DiskReport>& analysis = workspace_.analysis();
    // No report is drawn as an empty one, so the same code hides the map and the list and shows
    // the empty notice.
    const DiskReport report = analysis.value_or(DiskReport{});
    // With no lines to show the holder gets null, which hides it; an empty note would leave a gap.
    replace(note_, PageBlocks::reportNoteLines(report, QStringLiteral("items skipped")).isEmpty()
                       ? nullptr
                       : PageBlocks::reportNote(report, QStringLiteral("items skipped")));
    const bool empty = report.entries.isEmpty();
    // The rows first, so that a row that held the focus hands it on while
    // the list still shows.
    rows_->reset(report.entries.size());
    // The map gets its entries even when hidden, so it is already filled when the user switches to
    // it.
    map_->setEntries(report.entries);
    empty_->setVisible(empty);
    // The map needs both entries and the user's choice. The list below it depends on entries alone
    // and shows in either display.
    map_->setVisible(!empty && workspace_.showAnalysisMap());
    listPanel_->setVisible(!empty);
}

void AnalyzePage::refreshLargeFiles() {
    const QList<DiskEntry>& files = workspace_.largeFiles();
    // With no files the group is hidden and left as it was; its title and rows are renewed the
    // next time there are some.
    largeFiles_->setVisible(!files.isEmpty());
    if (files.isEmpty()) return;
    // The group keeps being opened or closed as the user left it.
    disclosure_->setTitle(LargeFiles::title(files.size()));
    disclosure_->setContent(LargeFiles::rows(workspace_, actions_));
}

QWidget* AnalyzePage::makeRow(qsizetype index) {
    const std::optional<DiskReport>& analysis = workspace_.analysis();
    // The list gets a blank widget rather than null if it asks for a row the report does not have.
    // bindRow and refreshRows pass over such a widget, because their casts to AnalysisRow yield
    // null.
    if (!analysis || index >= analysis->entries.size()) return new QWidget;
    return new AnalysisRow(analysis->entries[index], workspace_, actions_);
}

void AnalyzePage::bindRow(QWidget* row, qsizetype index) {
    const std::optional<DiskReport>& analysis = workspace_.analysis();
    auto* analysisRow = qobject_cast<AnalysisRow*>(row);
    // The row is left unchanged unless it is a real one and the index lies within the present
    // report.
    if (analysisRow && analysis && index < analysis->entries.size()) analysisRow->bind(analysis->entries[index]);
}

void AnalyzePage::refreshRows() {
    // Covers the rows that exist now; the others take the current state when they are made.
    for (const auto& [index, row] : rows_->rows()) {
        if (auto* analysisRow = qobject_cast<AnalysisRow*>(row)) analysisRow->refresh();
    }
}
