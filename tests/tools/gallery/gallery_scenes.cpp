/*
 * Builds the gallery's pictures as plain widget trees, so the design's colours, fonts and controls
 * can be looked at side by side. scenes() pairs a name with a builder function and an optional
 * window size; a widget comes into being only when a builder is called. Most builders fill a grid
 * or row, then hand it with a heading to column, which stacks the parts from the top. The small
 * painting classes resolve their colours from the window's scheme while painting, so a tree must
 * sit in its window before it is drawn. Layouts take over the widgets added to them, which leaves
 * the caller only the returned root to own.
 */
#include "tests/tools/gallery/gallery_scenes.h"

#include "design/app_mark.h"
#include "design/button_styles.h"
#include "design/kestrin_eyebrow.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_hero.h"
#include "design/kestrin_index_row.h"
#include "design/kestrin_panel.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"
#include "design/selection_button.h"
#include "design/selection_mark.h"
#include "design/window_scheme.h"

#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace gallery {

namespace {

// The default space around a scene built with column; the hero scene does not go through column
// and has none of it.
constexpr int kMargin = 24;

// The colour goes in as the token itself, not as a resolved QColor, because no scheme is asked for
// while a scene is being built.
KestrinText* caption(const QString& text) {
    return new KestrinText(text, Kestrin::font(Kestrin::Family::geistMono, 11), Kestrin::copy);
}

KestrinText* heading(const QString& text) {
    return new KestrinText(text, Kestrin::font(Kestrin::Family::geist, 14, QFont::DemiBold), Kestrin::text);
}

// Stacks the widgets in the order given and returns a frame without a parent, which the caller
// must place or delete. The widgets become children of the frame through its layout.
QWidget* column(std::initializer_list<QWidget*> widgets, int spacing = 12, int margin = kMargin) {
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    for (QWidget* widget : widgets) layout->addWidget(widget);
    // Takes up the spare height, so the parts stay together at the top when the window is taller
    // than they need.
    layout->addStretch(1);
    return frame;
}

// One token: its colour as resolved for the window, its name and the value
// that resolution gave.
class Swatch : public QWidget {
public:
    Swatch(QString name, Kestrin::ColorToken token) : name_(std::move(name)), token_(std::move(token)) {
        // The height is the sum of the parts painted below: 48 for the colour, a gap of 4, then
        // two text lines of 16, which makes 84.
        setFixedSize(150, 84);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Asked for on each paint rather than kept, so the swatch follows the scheme of the window
        // it is in at that moment.
        const Kestrin::Scheme scheme = Kestrin::schemeOf(this);
        const QColor colour = token_(scheme);
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width(), 48), colour);
        painter.setPen(Kestrin::rule(scheme));
        // The half-pixel offset puts a one-pixel pen in the middle of the pixels. From 0.5 down to
        // 47.5 the outline covers pixel rows 0 to 47, just inside the 48 rows of colour.
        painter.drawRect(QRectF(0.5, 0.5, width() - 1, 47));
        painter.setFont(Kestrin::font(Kestrin::Family::geist, 12, QFont::DemiBold));
        painter.setPen(Kestrin::text(scheme));
        painter.drawText(QRect(0, 52, width(), 16), Qt::AlignLeft, name_);
        painter.setFont(Kestrin::font(Kestrin::Family::geistMono, 11));
        painter.setPen(Kestrin::copy(scheme));
        // HexRgb writes six digits and leaves out the alpha, so a translucent colour prints the
        // same as its opaque one.
        painter.drawText(QRect(0, 68, width(), 16), Qt::AlignLeft, colour.name(QColor::HexRgb).toUpper());
    }

private:
    QString name_;
    Kestrin::ColorToken token_;
};

// Another widget of the scene drawn again, magnified without smoothing, so
// single pixels can be seen.
class Zoom : public QWidget {
public:
    // The size comes from the target's size hint, since the target has not been laid out yet. The
    // pointer is not owned: the target must live as long as this widget may paint, which holds
    // while both sit in one scene.
    Zoom(QWidget* target, int factor) : target_(target), factor_(factor) { setFixedSize(target->sizeHint() * factor); }

protected:
    void paintEvent(QPaintEvent*) override {
        QImage image(target_->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it is cleared before the target is drawn into
        // it.
        image.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground leaves out the target's background, so what
        // lies behind the zoom shows through around the drawing.
        target_->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        QPainter painter(this);
        // Stretches the image over the whole widget. The painter's smooth transform hint is off by
        // default, and setting it would blur the pixel edges this view is meant to show.
        painter.drawImage(rect(), image);
    }

private:
    QWidget* target_;
    int factor_;
};

// Shows the area a selection button answers to, as a raised square behind it.
class Target : public QWidget {
public:
    explicit Target(QWidget* button) {
        auto* layout = new QHBoxLayout(this);
        // Without margins the button fills this widget exactly, so the painted square matches the
        // button's own area.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(button);
        // Keeps the grid from stretching the widget; a wider cell would otherwise make the target
        // look larger than it is.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // A parent paints before its children, so this fill ends up beneath the button.
        painter.fillRect(rect(), Kestrin::raised(Kestrin::schemeOf(this)));
    }
};

QWidget* tokensScene() {
    // Kestrin::fixed turns a plain colour into a token, so both kinds fit in one list. The order
    // matters to the heading, which says that the six fixed ones come first and ten dynamic ones
    // follow.
    const std::vector<std::pair<QString, Kestrin::ColorToken>> tokens{
        {QStringLiteral("blue"), Kestrin::fixed(Kestrin::blue())},
        {QStringLiteral("orange"), Kestrin::fixed(Kestrin::orange())},
        {QStringLiteral("ink"), Kestrin::fixed(Kestrin::ink())},
        {QStringLiteral("paper"), Kestrin::fixed(Kestrin::paper())},
        {QStringLiteral("tint"), Kestrin::fixed(Kestrin::tint())},
        {QStringLiteral("dangerFill"), Kestrin::fixed(Kestrin::dangerFill())},
        {QStringLiteral("canvas"), Kestrin::canvas},
        {QStringLiteral("surface"), Kestrin::surface},
        {QStringLiteral("raised"), Kestrin::raised},
        {QStringLiteral("rule"), Kestrin::rule},
        {QStringLiteral("text"), Kestrin::text},
        {QStringLiteral("copy"), Kestrin::copy},
        {QStringLiteral("link"), Kestrin::link},
        {QStringLiteral("warning"), Kestrin::warning},
        {QStringLiteral("success"), Kestrin::success},
        {QStringLiteral("danger"), Kestrin::danger},
    };
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(16);
    layout->setVerticalSpacing(16);
    // Fills rows of four from the left. The seventh token, canvas, has i = 6 and goes to row 1,
    // column 2; sixteen tokens make four full rows.
    for (int i = 0; i < static_cast<int>(tokens.size()); ++i)
        layout->addWidget(new Swatch(tokens[i].first, tokens[i].second), i / 4, i % 4);
    return column({heading(QStringLiteral("Colour tokens: six fixed, then ten dynamic")), grid});
}

QWidget* typeScene() {
    // One line of the type table. The weight's name is written out by hand beside the weight
    // itself, so the two must be changed together.
    struct Use {
        const char* use;
        QLatin1String family;
        int size;
        QFont::Weight weight;
        const char* weightName;
        const char* sample;
    };
    const Use uses[] = {
        {"eyebrow heading", Kestrin::Family::geistMono, 11, QFont::DemiBold, "semibold", "WHAT IT COVERS"},
        {"index row number", Kestrin::Family::geistMono, 12, QFont::Medium, "medium", "01 07 123"},
        {"index row detail", Kestrin::Family::geist, 12, QFont::Normal, "regular", "Browser and app caches"},
        {"button label", Kestrin::Family::geistMono, 13, QFont::DemiBold, "semibold", "Scan your Mac"},
        {"index row value", Kestrin::Family::geistMono, 13, QFont::DemiBold, "semibold", "12.4 GB 0123456789"},
        {"index row title", Kestrin::Family::geist, 14, QFont::DemiBold, "semibold", "Caches"},
        {"stage line", Kestrin::Family::geist, 15, QFont::Medium, "medium", "Find what takes the space."},
        {"window text", Kestrin::Family::geist, 13, QFont::Normal, "regular", "The quick brown fox"},
        {"bold text", Kestrin::Family::geist, 20, QFont::Bold, "bold", "History"},
        {"stage title", Kestrin::Family::silkscreen, 44, QFont::Normal, "regular", "Clean"},
    };
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(24);
    layout->setVerticalSpacing(10);
    int row = 0;
    for (const Use& use : uses) {
        const QFont font = Kestrin::font(use.family, use.size, use.weight);
        // QFontInfo reports the font that was really matched, not the one asked for. If a family
        // is not available, the third column names the substitute, which makes a missing font
        // visible in the picture.
        const QFontInfo info(font);
        // The first arg call fills %1 and %2 together, so a percent sign in one of those texts is
        // not taken for a marker; the size and the weight name follow as %3 and %4.
        layout->addWidget(caption(QStringLiteral("%1: \"%2\" %3 %4")
                                      .arg(QLatin1String(use.use), use.family)
                                      .arg(use.size)
                                      .arg(QLatin1String(use.weightName))),
                          row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        layout->addWidget(new KestrinText(QString::fromUtf8(use.sample), font, Kestrin::text), row, 1,
                          Qt::AlignLeft | Qt::AlignVCenter);
        layout->addWidget(caption(QStringLiteral("drawn in %1 %2").arg(info.family(), info.styleName())), row, 2,
                          Qt::AlignLeft | Qt::AlignVCenter);
        ++row;
    }
    return column({heading(QStringLiteral("Type scale (sizes in pixels)")), grid});
}

// Makes a button frozen in one state. setDown gives the pressed look without a mouse, and it is
// set after setEnabled so that the disabled and pressed states can be combined.
QPushButton* makeButton(const QString& text, Kestrin::ButtonLook look, ButtonRole role, bool enabled, bool pressed) {
    auto* button = new QPushButton(text);
    if (look == Kestrin::ButtonLook::action)
        KestrinActionStyle::apply(button);
    else
        KestrinOutlineStyle::apply(button);
    Kestrin::setButtonRole(button, role);
    button->setEnabled(enabled);
    button->setDown(pressed);
    return button;
}

QWidget* buttonsScene() {
    struct Kind {
        const char* name;
        Kestrin::ButtonLook look;
        ButtonRole role;
    };
    const Kind kinds[] = {
        {"outline", Kestrin::ButtonLook::outline, ButtonRole::none},
        {"outline, cancel role", Kestrin::ButtonLook::outline, ButtonRole::cancel},
        {"outline, destructive", Kestrin::ButtonLook::outline, ButtonRole::destructive},
        {"action", Kestrin::ButtonLook::action, ButtonRole::none},
        {"action, destructive", Kestrin::ButtonLook::action, ButtonRole::destructive},
    };
    struct State {
        const char* name;
        bool enabled;
        bool pressed;
    };
    // All four pairings of enabled and pressed, the last one being a state that a user's click
    // would not bring about.
    const State states[] = {
        {"enabled", true, false},
        {"pressed", true, true},
        {"disabled", false, false},
        {"disabled, pressed", false, true},
    };
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(16);
    layout->setVerticalSpacing(14);
    // Row 0 and column 0 hold the captions, hence the + 1 on both indices. The bounds 4 and 5
    // repeat the lengths of states and kinds, so a new entry in either array needs its bound
    // raised to appear.
    for (int c = 0; c < 4; ++c) layout->addWidget(caption(QLatin1String(states[c].name)), 0, c + 1);
    for (int r = 0; r < 5; ++r) {
        layout->addWidget(caption(QLatin1String(kinds[r].name)), r + 1, 0);
        for (int c = 0; c < 4; ++c) {
            layout->addWidget(makeButton(QStringLiteral("Scan your Mac"), kinds[r].look, kinds[r].role,
                                         states[c].enabled, states[c].pressed),
                              r + 1, c + 1, Qt::AlignLeft);
        }
    }

    auto* sizes = new QWidget;
    auto* sizesLayout = new QHBoxLayout(sizes);
    sizesLayout->setContentsMargins(0, 0, 0, 0);
    sizesLayout->setSpacing(16);
    // "Drag & Drop" is the telling label: QPushButton reads a single "&" as a mnemonic mark, so
    // these labels go through Kestrin::buttonText before they are set.
    for (const QString& label : {QStringLiteral("OK"), QStringLiteral("Drag & Drop"), QStringLiteral("Review")}) {
        auto* outline =
            makeButton(Kestrin::buttonText(label), Kestrin::ButtonLook::outline, ButtonRole::none, true, false);
        auto* action =
            makeButton(Kestrin::buttonText(label), Kestrin::ButtonLook::action, ButtonRole::none, true, false);
        sizesLayout->addWidget(outline);
        sizesLayout->addWidget(action);
        // The printed size is the outline button's size hint, so it can be compared with the rule
        // in the heading: a label 20 wide should read 56 x 38.
        sizesLayout->addWidget(
            caption(QStringLiteral("%1 x %2").arg(outline->sizeHint().width()).arg(outline->sizeHint().height())));
    }
    sizesLayout->addStretch(1);
    return column({heading(QStringLiteral("Buttons: KestrinOutlineStyle and KestrinActionStyle")), grid,
                   heading(QStringLiteral("Width is the label plus 36, height 38")), sizes},
                  16);
}

// A list row that reaches the panel's edges, to show the border over it.
class EdgeRow : public QWidget {
public:
    // Only the height is fixed; the width is left to the layout, which is what lets the row reach
    // both edges of the panel.
    explicit EdgeRow(const QString& text) : text_(text) { setFixedHeight(40); }

protected:
    void paintEvent(QPaintEvent*) override {
        const Kestrin::Scheme scheme = Kestrin::schemeOf(this);
        QPainter painter(this);
        painter.fillRect(rect(), Kestrin::raised(scheme));
        painter.setFont(Kestrin::font(Kestrin::Family::geist, 13));
        painter.setPen(Kestrin::text(scheme));
        // Insets the text by 16 on the left only, while the fill above covers the full width.
        painter.drawText(rect().adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text_);
    }

private:
    QString text_;
};

QWidget* panelScene() {
    auto* panel = new KestrinPanel;
    panel->setFixedWidth(460);
    auto* layout = new QVBoxLayout(panel);
    // No margins here, so the two edge rows touch the panel's sides and its border can be seen
    // over them. The padding belongs to the inner widget alone.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new EdgeRow(QStringLiteral("A row touching the panel's edges (raised)")));
    auto* padded = new QWidget;
    auto* paddedLayout = new QVBoxLayout(padded);
    paddedLayout->setContentsMargins(18, 18, 18, 18);
    paddedLayout->addWidget(new KestrinEyebrow(QStringLiteral("Disk")));
    auto* body = new KestrinText(QStringLiteral("The panel adds no margin; the content is padded by the caller. "
                                                "Its 1-point border lies over the row above."),
                                 Kestrin::font(Kestrin::Family::geist, 13), Kestrin::copy);
    // The body text is longer than the panel is wide: of 460, the padding of 18 on both sides
    // leaves 424, so it has to wrap.
    body->setWrapping(true);
    paddedLayout->addWidget(body);
    layout->addWidget(padded);
    layout->addWidget(new EdgeRow(QStringLiteral("Another row at the bottom edge")));
    return column({heading(QStringLiteral("Panel look: surface with a 1-point rule border")), panel});
}

QWidget* selectionScene() {
    const std::pair<SelectionState, const char*> states[] = {
        {SelectionState::unchecked, "unchecked"},
        {SelectionState::mixed, "mixed"},
        {SelectionState::checked, "checked"},
        {SelectionState::unavailable, "unavailable"},
    };
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(28);
    layout->setVerticalSpacing(12);
    layout->addWidget(caption(QStringLiteral("mark")), 1, 0);
    layout->addWidget(caption(QStringLiteral("mark x8")), 2, 0);
    layout->addWidget(caption(QStringLiteral("button")), 3, 0);
    layout->addWidget(caption(QStringLiteral("announced")), 4, 0);
    // Column 0 holds the row captions, so the states start at 1. The counter is declared outside
    // the loop because the column without a state, placed after it, uses the value it ends on.
    int c = 1;
    for (const auto& [state, name] : states) {
        layout->addWidget(caption(QLatin1String(name)), 0, c);
        auto* mark = new SelectionMark(state);
        layout->addWidget(mark, 1, c, Qt::AlignLeft);
        // Magnifies the very mark shown in the row above rather than a second one, so both cells
        // show the same drawing.
        layout->addWidget(new Zoom(mark, 8), 2, c, Qt::AlignLeft);
        // The empty callback is enough here, as the picture shows the button's look and area, not
        // what a click does.
        layout->addWidget(new Target(SelectionButton::withMark(QStringLiteral("Caches"), state, [] {})), 3, c,
                          Qt::AlignLeft);
        layout->addWidget(caption(QStringLiteral("\"%1\"").arg(accessibilityValue(state))), 4, c);
        ++c;
    }
    // After four states c is 5. This column has no mark to show, so its rows 1 and 2 stay empty.
    layout->addWidget(caption(QStringLiteral("no state")), 0, c);
    auto* face = new KestrinText(QStringLiteral("Row face"), Kestrin::font(Kestrin::Family::geist, 13), Kestrin::text);
    // nullopt says that the button carries no selection state, and a caller's widget serves as its
    // face in place of a mark.
    layout->addWidget(new Target(new SelectionButton(
                          QStringLiteral("Row"), std::nullopt, [] {}, face)),
                      3, c, Qt::AlignLeft);
    layout->addWidget(caption(QStringLiteral("\"\"")), 4, c);
    return column({heading(QStringLiteral("Selection marks and buttons (raised: the 44-point target)")), grid});
}

QWidget* markScene() {
    auto* bar = new QWidget;
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(9);
    auto* small = new AppMark;
    small->setFixedSize(28, 28);
    barLayout->addWidget(small);
    barLayout->addWidget(new KestrinText(QStringLiteral("Velmoret"),
                                         Kestrin::font(Kestrin::Family::geist, 15, QFont::Bold), Kestrin::text));
    barLayout->addStretch(1);

    auto* sizes = new QWidget;
    auto* sizesLayout = new QHBoxLayout(sizes);
    sizesLayout->setContentsMargins(0, 0, 0, 0);
    sizesLayout->setSpacing(20);
    for (const int side : {64, 128}) {
        auto* mark = new AppMark;
        mark->setFixedSize(side, side);
        sizesLayout->addWidget(mark, 0, Qt::AlignBottom);
    }
    // A frame that is not square, to show how the mark is placed when width and height differ.
    auto* wide = new AppMark;
    wide->setFixedSize(200, 80);
    sizesLayout->addWidget(wide, 0, Qt::AlignBottom);
    sizesLayout->addStretch(1);

    auto* missing = new QWidget;
    auto* missingLayout = new QHBoxLayout(missing);
    missingLayout->setContentsMargins(0, 0, 0, 0);
    // The spacing of 9 also applies around the mark between the two captions, so their distance
    // shows what room the mark takes.
    missingLayout->setSpacing(9);
    missingLayout->addWidget(caption(QStringLiteral("[before]")));
    missingLayout->addWidget(new AppMark(QString()));
    missingLayout->addWidget(caption(QStringLiteral("[after]: a missing image takes no room")));
    missingLayout->addStretch(1);
    return column({heading(QStringLiteral("AppMark: in the bar at 28 x 28; at 64, 128 and in a wide frame")), bar,
                   sizes, missing},
                  16);
}

// Used by both the rows scene and the hero scene. It builds a new list on each call, because a
// widget can have only one parent.
QWidget* coverList() {
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new KestrinEyebrow(QStringLiteral("What it covers")));
    layout->addWidget(new KestrinIndexRow(1, QStringLiteral("Caches"),
                                          QStringLiteral("Browser, app and developer caches that rebuild themselves."),
                                          std::nullopt));
    layout->addWidget(new KestrinIndexRow(2, QStringLiteral("Logs"), QStringLiteral("Old logs and diagnostic reports."),
                                          std::nullopt));
    layout->addWidget(
        new KestrinIndexRow(3, QStringLiteral("Trash"), QStringLiteral("What the Trash still holds."), std::nullopt));
    return list;
}

QWidget* rowsScene() {
    auto* panel = new KestrinPanel;
    panel->setFixedWidth(560);
    auto* layout = new QVBoxLayout(panel);
    // The margins leave 520 of the panel's 560 for the rows, the width at which the long detail
    // text has to fit.
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(0);
    layout->addWidget(coverList());
    layout->addSpacing(24);
    layout->addWidget(new KestrinEyebrow(QStringLiteral("Values, numbers 7 and 123, a long detail")));
    // These rows try the number column with one and three digits, and the value column that
    // coverList leaves out by passing nullopt. The last row adds a detail of several lines.
    layout->addWidget(new KestrinIndexRow(7, QStringLiteral("Developer caches"),
                                          QStringLiteral("Package managers and build tools."),
                                          QStringLiteral("12.4 GB")));
    layout->addWidget(new KestrinIndexRow(123, QStringLiteral("Installers"),
                                          QStringLiteral("Disk images and packages in Downloads."),
                                          QStringLiteral("512 MB")));
    layout->addWidget(new KestrinIndexRow(
        8, QStringLiteral("Project build folders"),
        QStringLiteral("Build and dependency folders inside the project roots, such as node_modules, target, "
                       "build and .gradle, which the tools that made them can make again when they are needed."),
        QStringLiteral("3.1 GB")));
    return column({heading(QStringLiteral("KestrinEyebrow and KestrinIndexRow in a panel")), panel});
}

// Returns the hero itself instead of a column, so it fills the whole window and its layout can be
// judged at the sizes that scenes() gives.
QWidget* heroScene() {
    auto* actions = new QWidget;
    auto* actionsLayout = new QHBoxLayout(actions);
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    actionsLayout->setSpacing(10);
    auto* scan = new QPushButton(QStringLiteral("Scan your Mac"));
    KestrinActionStyle::apply(scan);
    actionsLayout->addWidget(scan);
    actionsLayout->addWidget(new QPushButton(QStringLiteral("Settings")));
    return new KestrinHero(QStringLiteral("Clean"),
                           QStringLiteral("Find caches, logs and leftovers, review them, and remove what you choose."),
                           false, false, actions, coverList());
}

// The message box is never run as a dialog. Adding it to the column's layout gives it a parent and
// makes it an ordinary child widget, so it is drawn as part of the scene.
QWidget* alertScene() {
    auto* box = new QMessageBox;
    box->setIcon(QMessageBox::NoIcon);
    box->setText(QStringLiteral("Remove 3 items?"));
    box->setInformativeText(QStringLiteral("They are deleted permanently."));
    box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    // addButton returns the new button, which is made the default at once, so that Return would
    // choose Cancel and not the deletion.
    box->setDefaultButton(box->addButton(QMessageBox::Cancel));
    return column({heading(QStringLiteral("An alert: the destructive button and Cancel, in the same style")), box});
}

}  // namespace

// The builders are passed as functions, so calling this creates no widgets and each call of build
// makes a fresh tree. An empty pair of braces leaves the size invalid, which means none is given.
// The hero names repeat their sizes by hand and must be kept in step with them.
std::vector<Scene> scenes() {
    return {
        {QStringLiteral("tokens"), tokensScene, {}},
        {QStringLiteral("type"), typeScene, {}},
        {QStringLiteral("buttons"), buttonsScene, {}},
        {QStringLiteral("alert"), alertScene, {}},
        {QStringLiteral("panel"), panelScene, {}},
        {QStringLiteral("selection"), selectionScene, {}},
        {QStringLiteral("mark"), markScene, {}},
        {QStringLiteral("rows"), rowsScene, {}},
        {QStringLiteral("hero-1000x900"), heroScene, QSize(1000, 900)},
        {QStringLiteral("hero-880x500"), heroScene, QSize(880, 500)},
        {QStringLiteral("hero-400x700"), heroScene, QSize(400, 700)},
    };
}

}  // namespace gallery
