/*
 * Builds the small buttons of a list row and paints most of them by hand. The factory functions at
 * the end create either a button class from the anonymous namespace or a QPushButton, and return
 * it without a parent, so the caller must place it in a layout or delete it. A click runs the
 * action kept inside the signal connection, and an empty action makes the click do nothing. The
 * paint methods look up the colour scheme each time they run, so a repaint is enough to take on a
 * new scheme.
 */
#include "pages/analyze/row_widgets.h"

#include "design/button_styles.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_tokens.h"
#include "design/window_scheme.h"
#include "workspace/system_symbol.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

#include <utility>

namespace {

// A button whose label is a whole widget laid out inside it. Both size hints come from the layout,
// so the button follows its content when that changes size.
class PlainButton : public QAbstractButton {
public:
    explicit PlainButton(QWidget* content) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        // Without this attribute the content would be the target of mouse presses, and the button
        // beneath it could miss the click.
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setFocusPolicy(Qt::TabFocus);
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    void paintEvent(QPaintEvent*) override {
        // Paints only while held down. Children are painted after their parent, so the tint lies
        // behind the content.
        if (!isDown()) return;
        QPainter painter(this);
        painter.fillRect(rect(), Kestrin::withOpacity(Kestrin::rule(Kestrin::schemeOf(this)), 0.5));
    }
};

class LinkButton : public QAbstractButton {
public:
    explicit LinkButton(const QString& title) {
        setText(title);
        setAccessibleName(title);
        setFont(Kestrin::font(Kestrin::Family::geist, 13));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

    // The text is centred, so the extra 4 pixels leave 2 on each side.
    QSize sizeHint() const override { return fontMetrics().size(Qt::TextSingleLine, text()) + QSize(4, 4); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor colour = Kestrin::Window::accent(Kestrin::schemeOf(this));
        // Disabled wins over pressed: opacity is 0.4 when disabled and 0.6 when enabled but held
        // down.
        if (!isEnabled() || isDown()) colour = Kestrin::withOpacity(colour, isEnabled() ? 0.6 : 0.4);
        painter.setPen(colour);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
};

class SegmentButton : public QAbstractButton {
public:
    SegmentButton(const QString& title, const QString& symbol) : symbol_(symbol) {
        setText(title);
        setObjectName(title);
        setAccessibleName(title);
        setCheckable(true);
        setFont(KestrinButtonMetrics::font());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::TabFocus);
    }

    QSize sizeHint() const override {
        // Symbol 14, gap 6, and 16 shared by the two sides. A title 40 wide gives 76, which leaves
        // a margin of 8 left and right.
        return {fontMetrics().horizontalAdvance(text()) + 14 + 6 + 16, KestrinButtonMetrics::height};
    }
    // A minimum width of 0 lets a layout squeeze the segments below the width of their titles.
    QSize minimumSizeHint() const override { return {0, KestrinButtonMetrics::height}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const Kestrin::Scheme scheme = Kestrin::schemeOf(this);
        painter.fillRect(rect(), isChecked() ? Kestrin::raised(scheme) : Kestrin::surface(scheme));
        painter.setPen(Kestrin::rule(scheme));
        // A one-pixel outline reaches one pixel past the rectangle's size, so without the
        // adjustment the right and bottom edges would be cut off.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        QColor ink = Kestrin::text(scheme);
        if (!isChecked()) ink = Kestrin::copy(scheme);
        // Comes last so that it fades whichever ink the checked state chose.
        if (!isEnabled()) ink = Kestrin::withOpacity(ink, 0.4);
        const int textWidth = fontMetrics().horizontalAdvance(text());
        // Centres symbol and title as one group: at width 100 with a title 40 wide, the symbol
        // starts at 20 and the title at 40.
        const int left = (width() - (14 + 6 + textWidth)) / 2;
        SystemSymbol::paint(painter, symbol_, QRectF(left, (height() - 14) / 2.0, 14, 14), ink);
        painter.setPen(ink);
        painter.drawText(QRect(left + 20, 0, textWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    QString symbol_;
};

// A tool button drawn as its symbol alone: the symbol holds its own
// circle, so neither a frame nor Qt's menu arrow is drawn.
class SymbolMenuButton : public QToolButton {
public:
    QSize sizeHint() const override { return {28, 28}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor colour = Kestrin::Window::accent(Kestrin::schemeOf(this));
        if (!isEnabled() || isDown()) colour = Kestrin::withOpacity(colour, isEnabled() ? 0.6 : 0.4);
        SystemSymbol::paint(painter, QStringLiteral("ellipsis.circle"), QRectF((width() - 18) / 2.0, (height() - 18) / 2.0, 18, 18),
                            colour);
    }
};

}  // namespace

namespace RowWidgets {

QAbstractButton* plainButton(const QString& name, QWidget* content, std::function<void()> action) {
    auto* button = new PlainButton(content);
    button->setAccessibleName(name);
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] {
        if (action) action();
    });
    return button;
}

QAbstractButton* segment(const QString& title, const QString& symbol) { return new SegmentButton(title, symbol); }

QAbstractButton* linkButton(const QString& title, std::function<void()> action) {
    auto* link = new LinkButton(title);
    QObject::connect(link, &QAbstractButton::clicked, link, [action = std::move(action)] {
        if (action) action();
    });
    return link;
}

QPushButton* button(const QString& title, std::function<void()> action, bool destructive) {
    // The visible text passes through buttonText, while the accessible name keeps the title as
    // given.
    auto* push = new QPushButton(Kestrin::buttonText(title));
    push->setAccessibleName(title);
    // Inside a dialog, an auto-default button could be triggered by the Enter key.
    push->setAutoDefault(false);
    if (destructive) Kestrin::setButtonRole(push, ButtonRole::destructive);
    QObject::connect(push, &QPushButton::clicked, push, [action = std::move(action)] {
        if (action) action();
    });
    return push;
}

QToolButton* menuButton(const QString& name, QMenu* menu) {
    auto* button = new SymbolMenuButton;
    button->setObjectName(QStringLiteral("actionsMenu"));
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setMenu(menu);
    // setMenu does not take ownership, so the button is made the menu's parent and deletes it with
    // itself. The window flags are passed on because setParent would otherwise clear them and turn
    // the popup into an embedded child. `menu` must not be null.
    menu->setParent(button, menu->windowFlags());
    return button;
}

}  // namespace RowWidgets

DividedRow::DividedRow(QWidget* parent) : QWidget(parent) {}

void DividedRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), Kestrin::Window::outline(Kestrin::schemeOf(this)));
}
