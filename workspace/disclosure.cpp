/*
 * Builds a collapsible group around one checkable button, whose checked state is the only record
 * of being expanded. Clicks on the button, clicks on the label and setExpanded all change that
 * state; its toggled signal then runs apply, which updates the arrow and content, before
 * expandedChanged goes out. Content is either handed over directly or made by a stored factory
 * when apply first needs it.
 */
#include "workspace/disclosure.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

Disclosure::Disclosure(const QString& title, QWidget* parent) : QWidget(parent) {
    button_ = new QToolButton;
    button_->setCheckable(true);
    button_->setAutoRaise(true);
    button_->setArrowType(Qt::RightArrow);
    button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button_->setCursor(Qt::PointingHandCursor);
    // Expanded is shown by the arrow alone, never by a pressed-in frame.
    button_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 2px 0px; }"));
    setTitle(title);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(4);
    header->addWidget(button_);
    header->addStretch(1);

    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    column_->addLayout(header);

    connect(button_, &QToolButton::toggled, this, [this](bool expanded) {
        apply(expanded);
        emit expandedChanged(expanded);
    });
}

QString Disclosure::title() const { return button_->accessibleName(); }

void Disclosure::setTitle(const QString& title) {
    // The accessible name is where the title is kept: title() reads it back, as the button's text
    // may be empty or hold doubled ampersands.
    button_->setAccessibleName(title);
    // The text on the button is never a mnemonic.
    if (!label_) button_->setText(QString(title).replace(u'&', QStringLiteral("&&")));
}

void Disclosure::setLabel(QWidget* label) {
    delete label_;
    label_ = label;
    if (!label_) {
        button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // With label_ now null, this puts the kept title back on the button.
        setTitle(title());
        return;
    }
    button_->setText(QString());
    button_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The header went into the column first, so it is item 0; index 1 lies between the button and
    // the stretch.
    auto* header = static_cast<QHBoxLayout*>(column_->itemAt(0)->layout());
    header->insertWidget(1, label_);
    label_->installEventFilter(this);
}

void Disclosure::setContent(QWidget* content) {
    // Without this, clearing the content with null would let the next expansion make it from the
    // old factory.
    factory_ = nullptr;
    delete content_;
    content_ = content;
    if (!content_) return;
    column_->addWidget(content_);
    content_->setVisible(isExpanded());
}

void Disclosure::setContentFactory(std::function<QWidget*()> factory) {
    delete content_;
    content_ = nullptr;
    factory_ = std::move(factory);
    if (isExpanded()) apply(true);
}

bool Disclosure::isExpanded() const { return button_->isChecked(); }

void Disclosure::setExpanded(bool expanded) { button_->setChecked(expanded); }

void Disclosure::apply(bool expanded) {
    button_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    if (expanded && !content_ && factory_) {
        content_ = factory_();
        // Cleared even when it returned null, so it is not asked again.
        factory_ = nullptr;
        if (content_) column_->addWidget(content_);
    }
    if (content_) content_->setVisible(expanded);
}

bool Disclosure::eventFilter(QObject* watched, QEvent* event) {
    if (watched == label_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && button_->isEnabled()) {
        button_->toggle();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
