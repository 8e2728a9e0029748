/*
 * Builds the Settings page from panels of cards and ties its controls to the workspace in both
 * directions. A user's action sets the matching workspace field, and when the workspace reports a
 * change to one of these fields, refresh() loads the stored values into the controls again. The
 * panel methods create the controls and fill in the member pointers, so both must have run before
 * refresh() does. The controls write through signals that loading a value does not emit, so a
 * refresh never writes back.
 */
#include "workspace/settings_page.h"

#include "design/appearance.h"
#include "design/kestrin_eyebrow.h"
#include "design/kestrin_panel.h"
#include "services/awake_mode.h"
#include "workspace/exclusion_list.h"
#include "workspace/page_blocks.h"
#include "workspace/page_catalog.h"
#include "workspace/setting_switch.h"
#include "workspace/workspace_state.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <array>

namespace {

// In seconds, in the order shown. A stored length outside these, such as 45, is not altered by
// refresh(), but the picker then shows no selection.
constexpr std::array<int, 4> kWipeLengths{15, 30, 60, 120};

// The label is also the object name, so rewording it changes what a lookup by name finds. The box
// has no parent yet; the caller has to place it in a widget that will own it.
QComboBox* picker(const QString& label) {
    auto* box = new QComboBox;
    box->setObjectName(label);
    box->setAccessibleName(label);
    // The entries are added after this returns, so the size has to follow the contents. The fixed
    // policy below then keeps a layout from stretching the box past that size.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

// A panel of the page: the eyebrow, then one card per setting.
QWidget* panel(const QString& name, const QList<QWidget*>& cards) {
    auto* frame = new KestrinPanel;
    frame->setObjectName(name);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The eyebrow has a row of its own so that the side margins of 16 apply to it alone; the cards
    // fill the whole width of the frame.
    auto* eyebrowRow = new QVBoxLayout;
    eyebrowRow->setContentsMargins(16, 14, 16, 0);
    eyebrowRow->addWidget(new KestrinEyebrow(name));
    column->addLayout(eyebrowRow);
    // The order of the list is the order from top to bottom. Adding a card to the frame's layout
    // also makes the frame its parent, so the cards are deleted with it.
    for (QWidget* card : cards) column->addWidget(card);
    return frame;
}

// Selects the entry holding `value`, or none when no entry does.
void choose(QComboBox* box, const QVariant& value) {
    // Keeps the box silent while a stored value is loaded, so that no listener takes it for a
    // choice. Signals come back when the blocker goes out of scope.
    const QSignalBlocker blocker(box);
    // findData() gives -1 when nothing matches, and setting the index to -1 clears the selection.
    box->setCurrentIndex(box->findData(value));
}

}  // namespace

const QUrl& SettingsPage::fullDiskAccessUrl() {
    // A static local, so the reference returned stays valid after the call.
    static const QUrl url(
        QStringLiteral("x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_AllFiles"));
    return url;
}

SettingsPage::SettingsPage(Workspace& workspace, QWidget* parent) : QWidget(parent), workspace_(workspace) {
    setObjectName(QStringLiteral("settingsPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(pageStackSpacing(Page::settings));

    // The General and exclusion panels share one wrapper, so the gap between them is `spacing`
    // (20), while the gap before the Tools panel is the page's own stack spacing.
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("generalSettings"));
    auto* generalColumn = new QVBoxLayout(general);
    generalColumn->setContentsMargins(0, 0, 0, 0);
    generalColumn->setSpacing(spacing);
    generalColumn->addWidget(generalPanel());
    generalColumn->addWidget(new ExclusionPanel(workspace_));
    column->addWidget(general);
    column->addWidget(toolsPanel());

    // Any one of these fields reloads all the controls. The cases match the fields refresh()
    // reads: a new control needs its field in both places, or it would keep an old value after a
    // change made elsewhere. With `this` as context, the connection ends with the page.
    connect(&workspace_, &Workspace::changed, this, [this](WorkspaceField field) {
        switch (field) {
        case WorkspaceField::appearance:
        case WorkspaceField::showAIEntry:
        case WorkspaceField::cleanRemoval:
        case WorkspaceField::includeInstallers:
        case WorkspaceField::awakeMode:
        case WorkspaceField::cleanScreenSeconds:
        case WorkspaceField::showMenuBar:
            refresh();
            break;
        default:
            break;
        }
    });
    // The signal tells only of later changes, so the first values are loaded here, once both
    // panels have set the pointers that refresh() uses without a check.
    refresh();
}

QWidget* SettingsPage::generalPanel() {
    appearance_ = picker(QStringLiteral("Appearance"));
    // The raw value serves as both text and data. Choosing and loading go by the data, so the text
    // could be reworded without touching what is stored.
    for (const Appearance option : allAppearances) appearance_->addItem(rawValue(option), rawValue(option));
    connect(appearance_, &QComboBox::activated, this, [this](int index) {
        // Text that names no option gives no value, and the setting is then left alone.
        if (const auto chosen = fromRaw<Appearance>(appearance_->itemData(index).toString()))
            workspace_.appearance.set(*chosen);
    });

    // Held in a local, not a member: it shows no stored value, so refresh() has nothing to load
    // into it.
    auto* fullDiskAccess = new QPushButton(QStringLiteral("Open System Settings"));
    fullDiskAccess->setObjectName(QStringLiteral("Open System Settings"));
    // Linux has no such settings pane; the open then fails, and as on the
    // Mac a failed open reports nothing.
    connect(fullDiskAccess, &QPushButton::clicked, this, [] {
#ifdef Q_OS_MACOS
        QDesktopServices::openUrl(fullDiskAccessUrl());
#else
        // Only macOS has this pane. Elsewhere the address would go to the
        // desktop's web browser, so the button does nothing.
#endif
    });

    aiLink_ = new SettingSwitch(QStringLiteral("Show the AI tools link"));
    // `clicked` carries the state after the click. Unlike `toggled`, it is not emitted by
    // setChecked(), so refresh() cannot set off a write.
    connect(aiLink_, &QAbstractButton::clicked, this, [this](bool on) { workspace_.showAIEntry.set(on); });

    removal_ = picker(QStringLiteral("When cleaning"));
    // Here the label differs from the stored raw value, which travels as the entry's data.
    removal_->addItem(QStringLiteral("Delete permanently"), rawValue(CleanRemoval::permanent));
    removal_->addItem(QStringLiteral("Move to Trash"), rawValue(CleanRemoval::trash));
    connect(removal_, &QComboBox::activated, this, [this](int index) {
        if (const auto chosen = fromRaw<CleanRemoval>(removal_->itemData(index).toString()))
            workspace_.cleanRemoval.set(*chosen);
    });

    installers_ = new SettingSwitch(QStringLiteral("Scan for installers"));
    connect(installers_, &QAbstractButton::clicked, this, [this](bool on) { workspace_.includeInstallers.set(on); });

    using PageBlocks::card;
    return panel(
        QStringLiteral("General"),
        {
            card(QStringLiteral("Appearance"),
                 QStringLiteral("Light follows the Qentaro kestrin default. Dark suits long sessions."), QString(),
                 appearance_),
            card(QStringLiteral("Full Disk Access"),
                 QStringLiteral("Allow Velmoret to scan storage protected by macOS."), QString(), fullDiskAccess),
            card(QStringLiteral("AI tools link"),
                 QStringLiteral("Show the AI tool storage link under the Clean action."), QString(), aiLink_),
            card(QStringLiteral("When cleaning"),
                 QStringLiteral("Delete selected files right away, or move them to Trash first."), QString(), removal_),
            card(QStringLiteral("Installer files"),
                 QStringLiteral("Include DMG, PKG, XIP and installer ZIP files from your download folders in each "
                                "scan."),
                 QString(), installers_),
        });
}

QWidget* SettingsPage::toolsPanel() {
    awakeMode_ = picker(QStringLiteral("Stay Awake keeps"));
    for (const AwakeMode mode : allAwakeModes) awakeMode_->addItem(rawValue(mode), rawValue(mode));
    connect(awakeMode_, &QComboBox::activated, this, [this](int index) {
        if (const auto chosen = fromRaw<AwakeMode>(awakeMode_->itemData(index).toString()))
            workspace_.awakeMode.set(*chosen);
    });

    wipeLength_ = picker(QStringLiteral("Wipe Mode length"));
    // The number is stored as the entry's data beside its text. Picking the third entry gives
    // index 2, whose data is 60, so 60 is set and "60 seconds" is never parsed.
    for (const int seconds : kWipeLengths)
        wipeLength_->addItem(QString::number(seconds) + QStringLiteral(" seconds"), seconds);
    connect(wipeLength_, &QComboBox::activated, this,
            [this](int index) { workspace_.cleanScreenSeconds.set(wipeLength_->itemData(index).toInt()); });

    menuBar_ = new SettingSwitch(QStringLiteral("Show Velmoret in the menu bar"));
    connect(menuBar_, &QAbstractButton::clicked, this, [this](bool on) { workspace_.showMenuBar.set(on); });

    using PageBlocks::card;
    return panel(QStringLiteral("Tools"),
                 {
                     card(QStringLiteral("Stay Awake keeps"),
                          QStringLiteral("What macOS keeps awake during a Stay Awake session."), QString(), awakeMode_),
                     card(QStringLiteral("Wipe Mode length"), QStringLiteral("How long displays stay black."),
                          QString(), wipeLength_),
                     card(QStringLiteral("Menu bar"),
                          QStringLiteral("Show disk and CPU readings, Stay Awake and Wipe Mode in the menu bar."),
                          QString(), menuBar_),
                 });
}

// Safe to repeat, as it only reads the workspace. The pickers look their value up by data, so the
// type passed must match the one added: text for the first three, a number for the wipe length.
void SettingsPage::refresh() {
    choose(appearance_, rawValue(workspace_.appearance()));
    choose(removal_, rawValue(workspace_.cleanRemoval()));
    choose(awakeMode_, rawValue(workspace_.awakeMode()));
    choose(wipeLength_, workspace_.cleanScreenSeconds());
    aiLink_->setChecked(workspace_.showAIEntry());
    installers_->setChecked(workspace_.includeInstallers());
    menuBar_->setChecked(workspace_.showMenuBar());
}
