#include "design/kestrin_panel.h"

#include "design/kestrin_painting.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"

#include <QChildEvent>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {

class PanelBorder : public QWidget {
public:
    static QString name() { return QStringLiteral("kestrinPanelBorder"); }

    explicit PanelBorder(QWidget* panel) : QWidget(panel) {
        setObjectName(name());
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(panel->rect());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        Kestrin::paintInnerBorder(painter, rect(), Kestrin::rule(Kestrin::schemeOf(this)));
    }
};

// Paints the background (when asked) before the view's own paint event
// runs, and keeps the border sized to the view and on top of the view's
// children.
class PanelLook : public QObject {
public:
    PanelLook(QWidget* view, bool fillsSurface)
        : QObject(view), view_(view), border_(new PanelBorder(view)), fillsSurface_(fillsSurface) {
        view->installEventFilter(this);
        border_->setVisible(true);
        border_->raise();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != view_) return false;
        switch (event->type()) {
        case QEvent::Paint: {
            if (!fillsSurface_) break;
            QPainter painter(view_);
            painter.fillRect(static_cast<QPaintEvent*>(event)->rect(), Kestrin::surface(Kestrin::schemeOf(view_)));
            break;
        }
        case QEvent::Resize:
            border_->setGeometry(view_->rect());
            break;
        case QEvent::ChildAdded:
            // The new child is put on top only after this event: raise the
            // border once that has happened.
            if (static_cast<QChildEvent*>(event)->child() != border_)
                QMetaObject::invokeMethod(border_, &QWidget::raise, Qt::QueuedConnection);
            break;
        case QEvent::ChildPolished:
            if (static_cast<QChildEvent*>(event)->child() != border_) border_->raise();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget* view_;
    PanelBorder* border_;
    bool fillsSurface_;
};

QWidget* giveBorder(QWidget* view, bool fillsSurface) {
    // Found by name: the border has no meta-object of its own, so a search
    // by its type would take any child widget for it, and a view that
    // already has children would never get the look.
    if (view && !view->findChild<QWidget*>(PanelBorder::name(), Qt::FindDirectChildrenOnly))
        new PanelLook(view, fillsSurface);
    return view;
}

}  // namespace

namespace Kestrin {

QWidget* kestrinPanel(QWidget* view) { return giveBorder(view, true); }

QWidget* kestrinEdge(QWidget* window) { return giveBorder(window, false); }

}  // namespace Kestrin

KestrinPanel::KestrinPanel(QWidget* parent) : QWidget(parent) { Kestrin::kestrinPanel(this); }
