/*
 * Wraps a face widget in a button that handles the clicks, while the face does the drawing. A
 * click runs the action and leaves state_ alone; only setState changes it, passing the new state
 * on to a mark and to accessibility. The size policy is taken from the face once, at construction,
 * and both size hints are raised to the minimum side.
 */
#include "design/selection_button.h"

#include "design/kestrin_accessibility.h"
#include "design/selection_mark.h"

#include <QAccessible>
#include <QGridLayout>

#include <utility>

namespace {

// An axis without an alignment flag fills its cell: an Expanding by Fixed face gets only
// AlignVCenter, so it spans the width and is centred in height.
Qt::Alignment centring(const QWidget* content) {
    // A face that wants to grow (a whole row) fills the button that way;
    // a fixed one (the mark) sits in the middle.
    const QSizePolicy policy = content->sizePolicy();
    Qt::Alignment alignment;
    if (!(policy.horizontalPolicy() & QSizePolicy::ExpandFlag)) alignment |= Qt::AlignHCenter;
    if (!(policy.verticalPolicy() & QSizePolicy::ExpandFlag)) alignment |= Qt::AlignVCenter;
    return alignment;
}

}  // namespace

SelectionButton::SelectionButton(const QString& title, std::optional<SelectionState> state,
                                 std::function<void()> action, QWidget* content, QWidget* parent)
    : QAbstractButton(parent), title_(title), state_(state), content_(content ? content : new QWidget) {
    Kestrin::installAccessibility();
    setObjectName(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::TabFocus);
    // Clicks anywhere on the face belong to the button.
    content_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_, 0, 0, centring(content_));
    setSizePolicy(content_->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag ? QSizePolicy::Expanding
                                                                                      : QSizePolicy::Fixed,
                  content_->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag ? QSizePolicy::Expanding
                                                                                    : QSizePolicy::Fixed);
    // An empty state compares unequal to unavailable, so a button without a state is enabled.
    setEnabled(state_ != SelectionState::unavailable);
    // Calling an empty std::function throws, so without an action nothing is connected.
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

SelectionButton* SelectionButton::withMark(const QString& title, SelectionState state, std::function<void()> action,
                                           QWidget* parent) {
    return new SelectionButton(title, state, std::move(action), new SelectionMark(state), parent);
}

void SelectionButton::setTitle(const QString& title) {
    if (title == title_) return;
    title_ = title;
    setObjectName(title);
    setAccessibleName(title);
}

void SelectionButton::setState(std::optional<SelectionState> state) {
    state_ = state;
    setEnabled(state_ != SelectionState::unavailable);
    // With an empty state the mark keeps the last state it was given.
    if (auto* mark = qobject_cast<SelectionMark*>(content_); mark && state_) mark->setState(*state_);
    // Sent after state_ is stored, because a listener may query the button's state in response.
    QAccessibleValueChangeEvent event(this, accessibilityValue(state_));
    QAccessible::updateAccessibility(&event);
    update();
}

QSize SelectionButton::sizeHint() const {
    // A 20 x 20 face gives 44 x 44, and a 300 x 30 row gives 300 x 44.
    return QAbstractButton::sizeHint().expandedTo(QSize(minimumSide, minimumSide));
}

QSize SelectionButton::minimumSizeHint() const {
    return QAbstractButton::minimumSizeHint().expandedTo(QSize(minimumSide, minimumSide));
}

// QAbstractButton leaves this pure virtual, so a body is required; the face paints itself as a
// child widget.
void SelectionButton::paintEvent(QPaintEvent*) {
    // A plain button: the face is all there is to see.
}
