#include "workspace/tab_order.h"

#include <QList>
#include <QWidget>

void gatherTabStops(QWidget* holder) {
    QList<QWidget*> stops;
    QWidget* const window = holder->window();
    QWidget* at = window;
    do {
        if (holder->isAncestorOf(at) && (at->focusPolicy() & Qt::TabFocus) && !at->focusProxy()) stops.append(at);
        at = at->nextInFocusChain();
    } while (at && at != window);
    if (stops.isEmpty()) return;
    // QWidget::setTabOrder() places a widget only after a stop: the holder
    // is one for as long as that takes, so the stops follow it wherever the
    // page stands, even when none comes before it.
    const Qt::FocusPolicy policy = holder->focusPolicy();
    holder->setFocusPolicy(Qt::FocusPolicy(policy | Qt::TabFocus));
    QWidget* before = holder;
    for (QWidget* stop : stops) {
        QWidget::setTabOrder(before, stop);
        before = stop;
    }
    holder->setFocusPolicy(policy);
}

QWidget* firstTabStopIn(QWidget* holder) {
    QWidget* const window = holder->window();
    for (QWidget* at = window->nextInFocusChain(); at && at != window; at = at->nextInFocusChain()) {
        if (holder->isAncestorOf(at) && (at->focusPolicy() & Qt::TabFocus) && !at->focusProxy() && at->isEnabled() &&
            at->isVisibleTo(window))
            return at;
    }
    return nullptr;
}
