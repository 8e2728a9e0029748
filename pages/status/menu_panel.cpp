/*
 * Builds a popup menu out of widgets: readings at the top, then opening the workspace, actions on
 * the device tools and quitting. Item presses, the duration submenu and the quit shortcut all pass
 * through choose, which hides the popup and then runs the action. The signals of the monitor and
 * the device tools lead to redraw, which sets the texts and swaps paired items such as start and
 * stop by visibility. Whether the machine is kept awake or the screen covered is not stored here
 * but read from the tools each time.
 */
#include "pages/status/menu_panel.h"

#include "design/kestrin_fonts.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"
#include "pages/status/status_texts.h"
#include "services/awake_mode.h"
#include "services/byte_count.h"
#include "services/device_tools.h"
#include "services/monitor.h"
#include "workspace/stored_setting.h"
#include "workspace/user_defaults.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

using Kestrin::Family::geist;

constexpr int kItemHeight = 24;
constexpr int kInset = 12;
constexpr int kShortcutGap = 24;

// A thin line between groups of items.
class MenuSeparator : public QWidget {
public:
    MenuSeparator() {
        setObjectName(QStringLiteral("menuSeparator"));
        setFixedHeight(9);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // A separator is 9 high, so 9 / 2 puts the line at y 4, with four pixels above and four
        // below.
        painter.fillRect(QRect(kInset, height() / 2, width() - 2 * kInset, 1), Kestrin::rule(Kestrin::schemeOf(this)));
    }
};

// The platform's Quit keys; Ctrl+Q where the platform names none (the
// offscreen and minimal platforms have no key bindings at all).
QKeySequence quitKeys() {
    const QKeySequence standard(QKeySequence::Quit);
    return standard.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : standard;
}

QLabel* line(const QString& name) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Kestrin::font(geist, 13));
    label->setContentsMargins(kInset, 3, kInset, 3);
    return label;
}

}  // namespace

// The shortcut is just drawn and measured here, never bound to a key; the panel makes its own
// QShortcut for quitting. The title doubles as the object name, so a change of wording changes the
// name too.
MenuItemButton::MenuItemButton(const QString& title, const QKeySequence& shortcut, QWidget* parent)
    : QPushButton(title, parent), shortcut_(shortcut) {
    setObjectName(title);
    setFont(Kestrin::font(geist, 13));
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Has to allow for what paintEvent draws: title and insets, then a gap and the trailing text. A
// title 100 wide with a shortcut 40 wide needs 12 + 100 + 12 + 24 + 40 = 188.
QSize MenuItemButton::sizeHint() const {
    const QFontMetrics metrics(font());
    int width = kInset + metrics.horizontalAdvance(text()) + kInset;
    if (!shortcut_.isEmpty())
        width += kShortcutGap + metrics.horizontalAdvance(shortcut_.toString(QKeySequence::NativeText));
    if (menu()) width += kShortcutGap + metrics.horizontalAdvance(QStringLiteral("›"));
    return {width, kItemHeight};
}

void MenuItemButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Kestrin::Scheme scheme = Kestrin::schemeOf(this);
    const bool lit = isEnabled() && (hovered_ || isDown());
    if (lit) painter.fillRect(rect().adjusted(4, 0, -4, 0), Kestrin::blue());
    painter.setPen(lit ? Kestrin::paper() : Kestrin::text(scheme));
    const QRect box = rect().adjusted(kInset, 0, -kInset, 0);
    painter.drawText(box, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, text());
    QString trailing;
    // One trailing text at most: a shortcut wins over the submenu arrow.
    if (!shortcut_.isEmpty())
        trailing = shortcut_.toString(QKeySequence::NativeText);
    else if (menu())
        trailing = QStringLiteral("›");
    if (!trailing.isEmpty()) {
        if (!lit) painter.setPen(Kestrin::copy(scheme));
        painter.drawText(box, Qt::AlignTrailing | Qt::AlignVCenter | Qt::TextSingleLine, trailing);
    }
}

void MenuItemButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QPushButton::enterEvent(event);
}

void MenuItemButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QPushButton::leaveEvent(event);
}

const std::array<MenuPanel::Duration, 4>& MenuPanel::durations() {
    // A static table, so the returned reference stays valid. The minutes go to keepAwake as they
    // stand, 0 for the entry with no set end.
    static const std::array<Duration, 4> table{{
        {"30 Minutes", 30},
        {"1 Hour", 60},
        {"2 Hours", 120},
        {"Until Stopped", 0},
    }};
    return table;
}

MenuPanel::MenuPanel(DeviceTools& tools, Monitor& monitor, std::function<void()> openWorkspace, QWidget* parent)
    : QWidget(parent), tools_(tools), monitor_(monitor), openWorkspace_(std::move(openWorkspace)) {
    setObjectName(QStringLiteral("menuPanelContent"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);

    disk_ = line(QStringLiteral("menu.disk"));
    cpu_ = line(QStringLiteral("menu.cpu"));
    readingsSeparator_ = new MenuSeparator;
    column->addWidget(disk_);
    column->addWidget(cpu_);
    column->addWidget(readingsSeparator_);

    auto* open = new MenuItemButton(QStringLiteral("Open Velmoret"));
    connect(open, &QPushButton::clicked, this, [this] {
        // An empty function would throw when called, so it is tested first; the popup still hides.
        choose([this] {
            if (openWorkspace_) openWorkspace_();
        });
    });
    column->addWidget(open);

    stayAwake_ = new MenuItemButton(QStringLiteral("Stay Awake"));
    // setMenu does not take ownership, so the button is made the menu's parent and deletes it.
    durationsMenu_ = new QMenu(stayAwake_);
    durationsMenu_->setObjectName(QStringLiteral("Stay Awake"));
    for (const Duration& duration : durations()) {
        const int minutes = duration.minutes;
        QAction* action = durationsMenu_->addAction(QString::fromUtf8(duration.title));
        connect(action, &QAction::triggered, this, [this, minutes] {
            choose([this, minutes] {
                const StoredSetting<AwakeMode> mode(UserDefaults::standard(), QStringLiteral("keepScreenOnMode"),
                                                    AwakeMode::display);
                // The mode is looked up when the duration is chosen, not when the panel is built,
                // so a later change of the setting counts.
                tools_.keepAwake(minutes, mode());
            });
        });
    }
    stayAwake_->setMenu(durationsMenu_);
    column->addWidget(stayAwake_);
    stopAwake_ = new MenuItemButton(QStringLiteral("Stop Stay Awake"));
    connect(stopAwake_, &QPushButton::clicked, this, [this] { choose([this] { tools_.stopAwake(); }); });
    column->addWidget(stopAwake_);

    wipe_ = new MenuItemButton(QStringLiteral("Wipe Mode"));
    connect(wipe_, &QPushButton::clicked, this, [this] {
        choose([this] {
            const StoredSetting<int> seconds(UserDefaults::standard(), QStringLiteral("cleanScreenSeconds"), 30);
            tools_.coverScreen(seconds());
        });
    });
    column->addWidget(wipe_);
    endWipe_ = new MenuItemButton(QStringLiteral("End Wipe Mode"));
    connect(endWipe_, &QPushButton::clicked, this, [this] { choose([this] { tools_.uncoverScreen(); }); });
    column->addWidget(endWipe_);

    column->addWidget(new MenuSeparator);
    auto* quit = new MenuItemButton(QStringLiteral("Quit Velmoret"), quitKeys());
    connect(quit, &QPushButton::clicked, this, [this] { choose([] { QCoreApplication::quit(); }); });
    column->addWidget(quit);
    // Active while the popup is open, as a menu's shortcut is.
    auto* quitShortcut = new QShortcut(quitKeys(), this);
    quitShortcut->setContext(Qt::WindowShortcut);
    connect(quitShortcut, &QShortcut::activated, this, [this] { choose([] { QCoreApplication::quit(); }); });

    connect(&monitor_, &Monitor::sampleChanged, this, &MenuPanel::redraw);
    for (auto signal : {&DeviceTools::awakeActiveChanged, &DeviceTools::screenCoveredChanged})
        connect(&tools_, signal, this, &MenuPanel::redraw);
    redraw();
}

void MenuPanel::choose(const std::function<void()>& action) {
    // Hidden before the action, so the popup is already gone when a window opens or the screen is
    // covered. A panel that is its own window stays visible.
    if (QWidget* popup = window(); popup != this) popup->hide();
    action();
}

void MenuPanel::redraw() {
    const std::optional<SystemSample>& sample = monitor_.sample();
    disk_->setVisible(sample.has_value());
    // Goes with the readings; otherwise the menu would open with a line that has nothing above it.
    readingsSeparator_->setVisible(sample.has_value());
    if (sample) disk_->setText(QStringLiteral("Disk free: ") + ByteCount::file(sample->diskFree));
    const std::optional<double> cpu = monitor_.cpu();
    // The sample and the CPU figure are separate readings, and this line needs both.
    cpu_->setVisible(sample && cpu);
    if (cpu) cpu_->setText(QStringLiteral("CPU: ") + StatusTexts::percentText(cpu));

    const bool awake = tools_.awakeActive();
    // Exactly one of each pair shows, the one that can act on the present state.
    stayAwake_->setVisible(!awake);
    stopAwake_->setVisible(awake);
    const bool covered = tools_.screenCovered();
    wipe_->setVisible(!covered);
    endWipe_->setVisible(covered);
    // Showing or hiding items changes the height needed, so an open popup is resized to fit. A
    // panel that is its own window is left at its size.
    if (QWidget* popup = window(); popup != this && popup->isVisible()) popup->adjustSize();
}
