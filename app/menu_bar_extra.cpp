/*
 * Ties a tray icon and a popup panel to one boolean setting. The constructor makes the icon where
 * a tray exists and observes the setting; refresh then shows or hides the icon and closes an open
 * panel. A click goes to togglePanel, which builds the panel on first use and reuses it
 * afterwards.
 */
#include "app/menu_bar_extra.h"

#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"
#include "workspace/system_symbol.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int kIconSide = 22;

}  // namespace

MenuBarExtra::MenuBarExtra(Binding<bool> shown, DeviceTools& tools, Monitor& monitor, PanelFactory panel,
                           std::function<void()> openWorkspace, bool trayAvailable, QObject* parent)
    : QObject(parent),
      shown_(std::move(shown)),
      tools_(tools),
      monitor_(monitor),
      makePanel_(std::move(panel)),
      openWorkspace_(std::move(openWorkspace)) {
    if (trayAvailable) {
        tray_ = new QSystemTrayIcon(this);
        tray_->setToolTip(QStringLiteral("Velmoret"));
        tray_->setIcon(SystemSymbol::icon(QStringLiteral("square.stack.3d.up"), Kestrin::text(Kestrin::systemScheme()),
                                          kIconSide));
        connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger) togglePanel();
        });
    }
    if (shown_.observe) shown_.observe(this, [this] { refresh(); });
    // A new tray icon starts hidden, so the setting's present value is applied once here.
    refresh();
}

// The panel has no parent widget to delete it; the QPointer is null if it was never made or is
// already gone.
MenuBarExtra::~MenuBarExtra() { delete panel_.data(); }

bool MenuBarExtra::isInserted() const { return tray_ && tray_->isVisible(); }

void MenuBarExtra::refresh() {
    const bool wanted = shown_();
    if (tray_) tray_->setVisible(wanted);
    if (!wanted && panel_) panel_->hide();
}

bool MenuBarExtra::togglePanel() {
    if (!shown_()) return false;
    if (panel_ && panel_->isVisible()) {
        panel_->hide();
        return true;
    }
    if (!panel_) {
        panel_ = new QWidget(nullptr, Qt::Popup);
        panel_->setObjectName(QStringLiteral("menuPanel"));
        panel_->setAutoFillBackground(true);
        auto* column = new QVBoxLayout(panel_);
        column->addWidget(makePanel_(tools_, monitor_, openWorkspace_));
        // Sized before it first shows, because the placement below needs its width and height.
        panel_->adjustSize();
    }
    // Under the pointer that opened it, kept on the screen it is on.
    QPoint at = QCursor::pos();
    if (const QScreen* screen = QGuiApplication::screenAt(at)) {
        const QRect room = screen->availableGeometry();
        // Centred on the pointer, then kept inside the screen: with x from 0 to 1919 and a panel
        // 300 wide, a pointer at 1900 gives 1750, cut to 1619. The max keeps the upper bound from
        // falling below the lower one, which std::clamp does not allow, when the panel is wider
        // than the screen.
        at.setX(std::clamp(at.x() - panel_->width() / 2, room.left(),
                           std::max(room.left(), room.right() - panel_->width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - panel_->height())));
    }
    panel_->move(at);
    panel_->show();
    return true;
}
