/*
 * Mirrors the workspace's optional status text in a label, read once at construction and again on
 * each change of that field, and paints the background behind it.
 */
#include "workspace/status_line.h"

#include "design/kestrin_fonts.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"
#include "platform/file_name.h"
#include "workspace/workspace_state.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

StatusLine::StatusLine(Workspace& workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace), label_(new QLabel) {
    setObjectName(QStringLiteral("statusLine"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(sidePadding, verticalPadding, sidePadding, verticalPadding);
    label_->setObjectName(QStringLiteral("statusText"));
    // Keeps text that looks like markup from being rendered as rich text.
    label_->setTextFormat(Qt::PlainText);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label_->setWordWrap(true);
    label_->setFont(Kestrin::font(Kestrin::Family::geist, 12));
    label_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    layout->addWidget(label_);
    connect(&workspace_, &Workspace::changed, this, [this](WorkspaceField field) {
        if (field == WorkspaceField::statusLine) refresh();
    });
    refresh();
}

void StatusLine::refresh() {
    const std::optional<QString>& text = workspace_.statusLine();
    // Its failure lines name files.
    label_->setText(platform::visibleFileName(text.value_or(QString())));
    // Presence decides, not length: a text that is present but empty still shows the bar, while
    // none hides it.
    setVisible(text.has_value());
}

void StatusLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The scheme is asked for at each paint, so a repaint is enough to pick up a new one.
    painter.fillRect(rect(), Kestrin::Window::sidebarSurface(Kestrin::schemeOf(this)));
}
