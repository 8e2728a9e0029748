/*
 * Builds the Clean landing page once and then keeps it in step with the workspace. The constructor
 * creates the widgets, and refresh() shows, hides and fills them from the scan flag, the report,
 * the selection and the exclusions. The page keeps no copy of that state: its buttons call
 * CleanActions or the workspace, and a change comes back through Workspace::changed to refresh().
 * The group rows are found by the numeric value of their CleanGroup, so the order of the row table
 * matters.
 */
#include "clean/review/clean_landing_page.h"

#include "clean/review/clean_actions.h"
#include "clean/review/link_button.h"
#include "design/button_styles.h"
#include "design/focus_ring.h"
#include "design/kestrin_eyebrow.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_hero.h"
#include "design/kestrin_index_row.h"
#include "design/kestrin_text.h"
#include "services/byte_count.h"
#include "workspace/busy_indicator.h"
#include "workspace/workspace_state.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kActionSpacing = 10;
constexpr int kLinkSpaceAbove = 14;

// Rows are created in the order of the table below, while groupRow() takes the enum value as the
// position. A group that is added or moved needs the same place in CleanGroup and in the table, or
// its size lands on another group's row.
struct GroupText {
    CleanGroup group;
    const char* detail;
};

// What each group holds, in the page's order.
const GroupText kGroups[] = {
    {CleanGroup::app, "Browser, chat and cloud app caches, plus rotated logs older than a week. Sign-ins and history "
                      "stay."},
    {CleanGroup::developer, "Xcode, SwiftPM, npm, pip and other build caches, plus build folders inside your "
                            "projects. Your next build recreates them."},
    {CleanGroup::ai, "Caches and downloaded runtimes from ChatGPT, Claude, Codex and similar apps. Chats and models "
                     "stay."},
    {CleanGroup::installers, "DMG, PKG, XIP and installer ZIP files in Downloads, Desktop and other download "
                             "folders."},
    {CleanGroup::leftovers, "Folders from apps that are no longer installed and untouched for 30 days. They can hold "
                            "settings, so none are preselected."},
    {CleanGroup::system, "System logs, crash reports and Finder caches. Time Machine snapshots are listed for size "
                         "only."},
    {CleanGroup::trash, "Everything in your Trash. Emptying it cannot be undone."},
    {CleanGroup::managed, "Backups, virtual disks and models that Velmoret measures but never removes. Manage them in "
                          "their own app."},
};

// The landing writes nothing as "0 KB", where the byte-count text says "Zero KB".
QString sizeText(std::int64_t bytes) { return bytes == 0 ? QStringLiteral("0 KB") : ByteCount::file(bytes); }

// The plain title becomes the object name, before Kestrin::buttonText() works on it. The name
// therefore stays "Review" when refresh() later puts a size into that button's text.
QPushButton* makeButton(const QString& title, bool action) {
    auto* button = new QPushButton(Kestrin::buttonText(title));
    button->setObjectName(title);
    if (action) KestrinActionStyle::apply(button);
    return button;
}

}  // namespace

// The widgets are built from the inside out: the action row, the details column, then the hero
// that receives both. All alternatives (three sets of buttons, two eyebrows) are created together,
// and the closing refresh() settles which of them show.
CleanLandingPage::CleanLandingPage(Workspace& workspace, QWidget* parent) : QWidget(parent), workspace_(workspace) {
    setObjectName(QStringLiteral("cleanLanding"));

    auto* actions = new QWidget;
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(kActionSpacing);

    // The indicator, its text and Cancel share one widget, so refresh() switches the three with a
    // single visibility.
    scanning_ = new QWidget;
    scanning_->setObjectName(QStringLiteral("scanning"));
    auto* scanningRow = new QHBoxLayout(scanning_);
    scanningRow->setContentsMargins(0, 0, 0, 0);
    scanningRow->setSpacing(kActionSpacing);
    scanningRow->addWidget(new BusyIndicator(Kestrin::fixed(Qt::white)), 0, Qt::AlignVCenter);
    scanningRow->addWidget(new KestrinText(QStringLiteral("Scanning…"),
                                           Kestrin::font(Kestrin::Family::geistMono, 13, QFont::DemiBold),
                                           Kestrin::fixed(Qt::white)),
                           0, Qt::AlignVCenter);
    cancel_ = makeButton(QStringLiteral("Cancel"), false);
    scanningRow->addWidget(cancel_, 0, Qt::AlignVCenter);
    actionRow->addWidget(scanning_);

    review_ = makeButton(QStringLiteral("Review"), true);
    scanAgain_ = makeButton(QStringLiteral("Scan again"), false);
    scan_ = makeButton(QStringLiteral("Scan your Mac"), true);
    for (QPushButton* button : {review_, scanAgain_, scan_}) actionRow->addWidget(button, 0, Qt::AlignVCenter);

    // Each button that goes as a scan starts or ends hands the focus to the
    // one that takes its place.
    Kestrin::setFocusSuccessors(scan_, {cancel_});
    Kestrin::setFocusSuccessors(scanAgain_, {cancel_});
    // Which of the two follows Cancel depends on the report: Review shows if one exists, while a
    // first scan that was cancelled leaves none and brings back "Scan your Mac".
    Kestrin::setFocusSuccessors(cancel_, {review_, scan_});
    connect(cancel_, &QPushButton::clicked, this, [this] { CleanActions::closeClean(workspace_); });
    // This only sets the flag in the workspace; the page itself opens nothing.
    connect(review_, &QPushButton::clicked, this, [this] { workspace_.reviewingClean.set(true); });
    connect(scanAgain_, &QPushButton::clicked, this, [this] { CleanActions::scanClean(workspace_); });
    connect(scan_, &QPushButton::clicked, this, [this] { CleanActions::scanClean(workspace_); });

    auto* details = new QWidget;
    auto* column = new QVBoxLayout(details);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Both eyebrows stay in the column, and refresh() shows exactly one of them, by whether a
    // report exists.
    checkedEyebrow_ = new KestrinEyebrow(QStringLiteral("What gets checked"));
    foundEyebrow_ = new KestrinEyebrow(QStringLiteral("Found on this Mac"));
    column->addWidget(checkedEyebrow_);
    column->addWidget(foundEyebrow_);
    int index = 1;
    // The printed number counts from 1 but the position in rows_ from 0: the installers row,
    // fourth in the table, shows 4 and is found at position 3.
    for (const GroupText& text : kGroups) {
        auto* row = new KestrinIndexRow(index++, rawValue(text.group), QString::fromUtf8(text.detail), std::nullopt);
        row->setObjectName(rawValue(text.group));
        rows_.append(row);
        column->addWidget(row);
    }
    column->addSpacing(kLinkSpaceAbove);
    aiLink_ = new LinkButton(QStringLiteral("Check AI tool storage"));
    aiLink_->setObjectName(QStringLiteral("Check AI tool storage"));
    column->addWidget(aiLink_, 0, Qt::AlignLeading);
    connect(aiLink_, &LinkButton::clicked, this, [this] { workspace_.navigate(Page::ai); });

    hero_ = new KestrinHero(QStringLiteral("Clean"),
                            QStringLiteral("Caches, logs and leftovers, sorted and sized. Nothing is removed until you "
                                           "confirm."),
                            false, false, actions, details);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(hero_);

    // Qt tells the main Return key from the keypad's Enter, so each needs its own shortcut.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, &CleanLandingPage::pressDefault);
    }

    // These are the fields that refresh() depends on, the exclusions by way of the candidate
    // filter. A field it comes to read later must be added here, or the page keeps the old value
    // until another listed field changes.
    connect(&workspace_, &Workspace::changed, this, [this](WorkspaceField field) {
        switch (field) {
        case WorkspaceField::cleanScanning:
        case WorkspaceField::cleanReport:
        case WorkspaceField::selected:
        case WorkspaceField::busy:
        case WorkspaceField::exclusionJSON:
        case WorkspaceField::showAIEntry:
            refresh();
            break;
        default:
            break;
        }
    });
    refresh();
}

// Selected urls that the exclusions hide are not in `visible` and so add nothing. With a folder of
// 100 KB and a 40 KB file inside it both selected, the title counts 100 KB, not 140 KB; with
// nothing selected it ends in "0 KB".
QString CleanLandingPage::reviewTitle(const QList<CleanCandidate>& visible, const QSet<QString>& selected) {
    QList<CleanCandidate> chosen;
    for (const CleanCandidate& candidate : visible) {
        if (selected.contains(candidate.rule.url)) chosen.append(candidate);
    }
    return QStringLiteral("Review ") + sizeText(bytesCountedOnce(chosen));
}

// This is a plain sum over the group, without the nesting rule of reviewTitle(), so the two
// figures need not agree even when everything is selected.
QString CleanLandingPage::groupValue(const QList<CleanCandidate>& visible, CleanGroup group) {
    std::int64_t bytes = 0;
    for (const CleanCandidate& candidate : visible) {
        if (candidate.rule.group == group) bytes += candidate.bytes;
    }
    return sizeText(bytes);
}

// A value beyond the rows gives a null pointer. refresh() uses the result directly, so each group
// in allCleanGroups needs its row.
KestrinIndexRow* CleanLandingPage::groupRow(CleanGroup group) const {
    return rows_.value(static_cast<qsizetype>(group));
}

// Everything is worked out afresh from the workspace, whichever field changed, so repeated calls
// do no harm. There are three states: a running scan shows the scanning row, a report without a
// scan shows Review and "Scan again", and neither shows "Scan your Mac".
void CleanLandingPage::refresh() {
    const bool scanning = workspace_.cleanScanning();
    const std::optional<CleanReport>& report = workspace_.cleanReport();
    hero_->setWorking(scanning);
    // A rescan still has the earlier report, so the report alone does not mean done.
    hero_->setDone(report.has_value() && !scanning);

    // What comes shows before what goes hides, so that the focus of a
    // button that goes finds the one that takes its place.
    const std::pair<QWidget*, bool> shown[] = {
        {scanning_, scanning}, {review_, !scanning && report}, {scanAgain_, !scanning && report},
        {scan_, !scanning && !report}};
    for (const bool show : {true, false}) {
        for (const auto& [widget, visible] : shown)
            if (visible == show) widget->setVisible(visible);
    }
    scan_->setEnabled(!workspace_.busy());

    checkedEyebrow_->setVisible(!report);
    foundEyebrow_->setVisible(report.has_value());
    aiLink_->setVisible(workspace_.showAIEntry());

    // During a rescan the rows keep the sizes of the report on screen.
    if (!report) {
        // Clearing the values matters when a report goes away, as the rows would otherwise keep
        // its sizes.
        for (KestrinIndexRow* row : rows_) row->setValue(std::nullopt);
        return;
    }
    // The title and the rows share one filtered list, so an exclusion takes effect in both at
    // once.
    const QList<CleanCandidate> visible = CleanActions::cleanCandidates(workspace_, *report);
    review_->setText(Kestrin::buttonText(reviewTitle(visible, workspace_.selected())));
    for (const CleanGroup group : allCleanGroups) {
        KestrinIndexRow* row = groupRow(group);
        // Size only: measured, never removed, never given a total.
        row->setValue(group == CleanGroup::managed ? std::nullopt : std::optional(groupValue(visible, group)));
    }
}

// Review comes first, and refresh() never shows it together with the scan button. During a scan
// both are hidden and the key does nothing, as it does while the workspace is busy and only the
// disabled scan button shows.
void CleanLandingPage::pressDefault() {
    for (QPushButton* button : {review_, scan_}) {
        if (button->isVisible() && button->isEnabled()) {
            button->click();
            return;
        }
    }
}
