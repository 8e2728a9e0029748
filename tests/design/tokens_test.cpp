/*
 * Checks that colour tokens, window appearances and the desktop's scheme combine into the right
 * pixels and palettes. A Swatch placed in a Host resolves its token while painting, and the
 * grabbed image is compared with values from the token table or from the token itself. The
 * desktop's scheme is shared between the WindowScheme tests, so the fixture puts it back to light
 * after each one, and several tests rely on starting there. The SystemScheme tests build their own
 * object with a scripted reader and wait on the event loop, since answers arrive later than the
 * calls that ask for them.
 */
#include "design/appearance.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"
#include "design/system_scheme.h"
#include "design/window_scheme.h"
#include "tests/design/design_test_support.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QHelpEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace {

using designtest::Host;
using designtest::pixel;
using Kestrin::Scheme;

// Paints one token over its whole rectangle, resolved at paint time.
class Swatch : public QWidget {
public:
    explicit Swatch(Kestrin::ColorToken token) : token_(std::move(token)) {}
    // Tests that give Host no size sample pixel (4, 4), which lies inside these 8 by 8 pixels.
    QSize sizeHint() const override { return {8, 8}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The scheme is looked up on each paint and no colour is kept, so a change of scheme shows
        // with the next paint.
        painter.fillRect(rect(), token_(Kestrin::schemeOf(this)));
    }

private:
    Kestrin::ColorToken token_;
};

// One row of the table: the token and its expected colour in each scheme, written 0xRRGGBB without
// alpha. The name serves only the failure message.
struct TokenCase {
    const char* name;
    Kestrin::ColorToken token;
    std::uint32_t dark;
    std::uint32_t light;
};

// The values as the design lists them, dark first.
const std::vector<TokenCase>& tokenCases() {
    // Built on the first call rather than at program start, so the copies of the tokens do not
    // depend on the order in which globals of different source files are initialised.
    static const std::vector<TokenCase> cases{
        {"blue", Kestrin::fixed(Kestrin::blue()), 0x1540E8, 0x1540E8},
        {"orange", Kestrin::fixed(Kestrin::orange()), 0xFA5E23, 0xFA5E23},
        {"ink", Kestrin::fixed(Kestrin::ink()), 0x0B0D14, 0x0B0D14},
        {"paper", Kestrin::fixed(Kestrin::paper()), 0xF2F3F7, 0xF2F3F7},
        {"tint", Kestrin::fixed(Kestrin::tint()), 0xC9D3FF, 0xC9D3FF},
        {"dangerFill", Kestrin::fixed(Kestrin::dangerFill()), 0xC8312A, 0xC8312A},
        {"canvas", Kestrin::canvas, 0x0B0D14, 0xF2F3F7},
        {"surface", Kestrin::surface, 0x141824, 0xFFFFFF},
        {"raised", Kestrin::raised, 0x1C2130, 0xE8E9ED},
        {"rule", Kestrin::rule, 0x2F3444, 0xDADCE3},
        {"text", Kestrin::text, 0xF2F3F7, 0x0B0D14},
        {"copy", Kestrin::copy, 0x9096A8, 0x5A5F6E},
        {"link", Kestrin::link, 0x7A9CFF, 0x1540E8},
        {"warning", Kestrin::warning, 0xFF8A5C, 0xB83A0E},
        {"success", Kestrin::success, 0x4CC38A, 0x1F7A4D},
        {"danger", Kestrin::danger, 0xFF6B5E, 0xC8312A},
        // The window's names stand for the tokens below them, not for the
        // tokens of the same name.
        {"Window::surface", Kestrin::Window::surface, 0x0B0D14, 0xF2F3F7},
        {"Window::sidebarSurface", Kestrin::Window::sidebarSurface, 0x141824, 0xFFFFFF},
        {"Window::outline", Kestrin::Window::outline, 0x2F3444, 0xDADCE3},
        {"Window::primaryText", Kestrin::Window::primaryText, 0xF2F3F7, 0x0B0D14},
        {"Window::secondaryText", Kestrin::Window::secondaryText, 0x9096A8, 0x5A5F6E},
        {"Window::accent", Kestrin::Window::accent, 0x7A9CFF, 0x1540E8},
    };
    return cases;
}

// Crosses both appearances with the whole table, giving each pair a window of its own. For canvas
// in the dark window, for example, the pixel must be 0x0B0D14, and in the light one 0xF2F3F7.
TEST(KestrinTokens, EveryTokenPaintsItsValueInBothSchemes) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        for (const TokenCase& token : tokenCases()) {
            auto* swatch = new Swatch(token.token);
            Host host(appearance, swatch);
            const QColor expected = Kestrin::rgb(appearance == Appearance::dark ? token.dark : token.light);
            EXPECT_EQ(pixel(host.grab(), 4, 4), expected) << token.name << " in " << qPrintable(rawValue(appearance));
        }
    }
}

// 0xFF8A5C splits into FF = 255, 8A = 138 and 5C = 92. Alpha is not part of the value and must
// come out opaque.
TEST(KestrinTokens, SplitsChannelsOfTheTwentyFourBitValue) {
    const QColor colour = Kestrin::rgb(0xFF8A5C);
    EXPECT_EQ(colour.red(), 255);
    EXPECT_EQ(colour.green(), 138);
    EXPECT_EQ(colour.blue(), 92);
    EXPECT_EQ(colour.alpha(), 255);
    // QColor's equality also compares the spec, so the same colour held as HSV would not equal the
    // RGB values used in the pixel checks.
    EXPECT_EQ(colour.spec(), QColor::Rgb);
}

TEST(Appearance, RawValuesMatchExactlyAndAnythingElseIsLight) {
    // Pins both the members and their order; adding or moving an appearance fails here first.
    EXPECT_EQ((std::vector<Appearance>(allAppearances.begin(), allAppearances.end())),
              (std::vector<Appearance>{Appearance::light, Appearance::dark, Appearance::system}));

    struct Case {
        const char* stored;
        std::optional<Appearance> parsed;
    };
    const Case cases[] = {
        {"Light", Appearance::light}, {"Dark", Appearance::dark},     {"Match System", Appearance::system},
        {"dark", std::nullopt},       {"Dark ", std::nullopt},        {" Dark", std::nullopt},
        {"DARK", std::nullopt},       {"Match system", std::nullopt}, {"system", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const QString stored = QString::fromUtf8(c.stored);
        // The match is exact in case and spacing: "Match System" parses, "Match system" does not.
        EXPECT_EQ(fromRaw<Appearance>(stored), c.parsed) << '"' << c.stored << '"';
        // The stored setting never comes back empty: "Dark " has no parsed value, so it reads as
        // light.
        EXPECT_EQ(storedAppearance(stored), c.parsed.value_or(Appearance::light)) << '"' << c.stored << '"';
    }
    // What is written for an appearance must read back as the same one, or a saved choice would be
    // lost.
    for (const Appearance appearance : allAppearances) EXPECT_EQ(fromRaw<Appearance>(rawValue(appearance)), appearance);

    EXPECT_EQ(preferredScheme(Appearance::light), Scheme::light);
    EXPECT_EQ(preferredScheme(Appearance::dark), Scheme::dark);
    // No preference of its own: the window leaves the choice to the desktop.
    EXPECT_EQ(preferredScheme(Appearance::system), std::nullopt);
}

using designtest::setDesktop;

class WindowScheme : public ::testing::Test {
protected:
    void SetUp() override { designtest::prepareDesign(); }
    // The desktop's scheme outlives a single test. Left dark, it would break the next test that
    // opens a panel or a system window and expects light.
    void TearDown() override { setDesktop(Scheme::light); }
};

TEST_F(WindowScheme, WidgetsTakeTheSchemeOfTheirWindowOrOfTheWindowThatOpenedThem) {
    auto* swatch = new Swatch(Kestrin::canvas);
    Host host(Appearance::dark, swatch);
    EXPECT_EQ(Kestrin::schemeOf(swatch), Scheme::dark);

    // An alert opened from the window shares its look.
    QDialog alert(host.window());
    // The dialog is a window itself and was given no appearance, so its scheme can only come
    // through its parent.
    EXPECT_EQ(Kestrin::schemeOf(&alert), Scheme::dark);

    // A window opened from nothing (the menu-bar panel) follows the system.
    QWidget panel;
    EXPECT_EQ(Kestrin::schemeOf(&panel), Scheme::light);
    setDesktop(Scheme::dark);
    EXPECT_EQ(Kestrin::schemeOf(&panel), Scheme::dark);
    // A null widget is a permitted argument and gets the desktop's scheme, dark since the call
    // above.
    EXPECT_EQ(Kestrin::schemeOf(nullptr), Scheme::dark);
}

TEST_F(WindowScheme, ChangingTheAppearanceRepaintsAtOnce) {
    auto* swatch = new Swatch(Kestrin::surface);
    Host host(Appearance::light, swatch, QSize(40, 40));
    EXPECT_EQ(pixel(host.grab(), 4, 4), Kestrin::rgb(0xFFFFFF));

    // The very next call grabs the window, so the new scheme has to be in force by then, for the
    // swatch and for the window's palette alike.
    Kestrin::setWindowAppearance(host.window(), Appearance::dark);
    EXPECT_EQ(pixel(host.grab(), 4, 4), Kestrin::rgb(0x141824));
    // The window's own background is the canvas of the new scheme.
    EXPECT_EQ(host.window()->palette().color(QPalette::Window), Kestrin::rgb(0x0B0D14));
}

TEST_F(WindowScheme, AWidgetShownBeforeItHadAParentLosesWhatItKeptOfThatWindow) {
    // Shown empty and parentless, the text was a window too small to show;
    // once laid out in a dark window it grows and takes the window's look.
    auto* text = new KestrinText(QString(), Kestrin::font(Kestrin::Family::geist, 13), Kestrin::text);
    // This must come before the text is added to the layout: only while it has no parent does
    // showing it make it a window.
    text->setVisible(true);
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    // The stretch takes the spare width and holds the text at the right, so its left edge moves
    // whenever its width changes.
    row->addStretch(1);
    row->addWidget(text);
    Host host(Appearance::dark, holder, QSize(290, 40));
    // Confirms that the setup produced the case under test; without it the checks below could pass
    // for an ordinary child.
    EXPECT_TRUE(Kestrin::shownBeforeItHadAParent(text));
    // A palette of its own would hide the window's. With none set, the text inherits, and the next
    // check finds the dark canvas.
    EXPECT_FALSE(text->testAttribute(Qt::WA_SetPalette));
    EXPECT_EQ(text->palette().color(QPalette::Window), Kestrin::rgb(0x0B0D14));

    // The first value grows the empty text, the second is shorter and the third longer again, so
    // both shrinking and growing are covered.
    for (const QString& value : {QStringLiteral("400 KB"), QStringLiteral("0 KB"), QStringLiteral("12.5 MB")}) {
        text->setText(value);
        const designtest::StaleArea stale = designtest::staleArea(host.window());
        EXPECT_EQ(stale.pixels, 0) << value.toStdString() << ": " << stale.where.width() << "x" << stale.where.height()
                                   << " at " << stale.where.x() << "," << stale.where.y();
    }
}

TEST_F(WindowScheme, PopUpsOpenInTheSchemeOfTheWindowTheyOpenFrom) {
    // Made, and polished, before they sit in a window, as the pages make them.
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Delete permanently"), QStringLiteral("Move to Trash")});
    // Polishing now, outside any dark window, lets the list settle on a look that opening it later
    // has to replace.
    combo->view()->window()->ensurePolished();
    auto* button = new QToolButton;
    auto* menu = new QMenu(button);
    menu->addAction(QStringLiteral("Quit Editor · 1.5 MB"));
    menu->addSeparator();
    menu->addAction(QStringLiteral("Doctor"));
    menu->ensurePolished();
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->addWidget(combo);
    row->addWidget(button);
    Host host(Appearance::dark, holder, QSize(400, 60));

    // The last round returns to dark, so a popup that changes once and then keeps its look is
    // caught.
    for (const Appearance appearance : {Appearance::dark, Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(rawValue(appearance).toStdString());
        Kestrin::setWindowAppearance(host.window(), appearance);
        const Scheme scheme = appearance == Appearance::dark ? Scheme::dark : Scheme::light;

        combo->showPopup();
        QWidget* list = combo->view()->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
        QImage image = list->grab().toImage();
        // The item not chosen, at its far end, clear of its text; the border.
        const QRect item = combo->view()->visualRect(combo->model()->index(1, 0));
        QWidget* viewport = combo->view()->viewport();
        // The item's rectangle is in viewport coordinates while the image covers the whole popup,
        // so the point is mapped first. It sits near the viewport's right edge, at the item's
        // middle height.
        const QPoint inside = viewport->mapTo(list, QPoint(viewport->width() - 3, item.center().y()));
        EXPECT_EQ(pixel(image, inside.x(), inside.y()), Kestrin::surface(scheme));
        EXPECT_EQ(pixel(image, 0, image.height() / 2), Kestrin::rule(scheme));
        // Closed so that the next round opens it afresh, under the other appearance.
        combo->hidePopup();

        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        image = menu->grab().toImage();
        // Near the right edge but inside the border, which is sampled separately at column 0.
        EXPECT_EQ(pixel(image, image.width() - 3, image.height() / 2), Kestrin::surface(scheme));
        EXPECT_EQ(pixel(image, 0, image.height() / 2), Kestrin::rule(scheme));
        menu->hide();
    }
}

// The tooltip on show, or none.
QWidget* shownTip() {
    // QToolTip gives no access to its label, so it is sought among the top-level windows. That
    // list includes hidden ones, hence the visibility check.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->windowType() == Qt::ToolTip && window->isVisible()) return window;
    return nullptr;
}

// Asks `widget` for its tooltip as a pointer resting on it does.
QWidget* hover(QWidget* widget) {
    const QPoint at = widget->rect().center();
    QHelpEvent event(QEvent::ToolTip, at, widget->mapToGlobal(at));
    // sendEvent returns only after the widget has handled the event, so the tip can be looked for
    // straight away.
    QApplication::sendEvent(widget, &event);
    QWidget* tip = shownTip();
    // Null covers both no tip and a tip that was not exposed in time; callers assert on it before
    // using the pointer.
    return tip && QTest::qWaitForWindowExposed(tip) ? tip : nullptr;
}

// In the first two cases desktop and window disagree and the window must win. In the last two the
// window matches the system, so the desktop decides.
TEST_F(WindowScheme, TooltipsTakeTheSchemeOfTheWindowTheyExplainNotTheDesktops) {
    struct Case {
        Scheme desktop;
        Appearance appearance;
        Scheme shown;
    };
    const Case cases[] = {
        {Scheme::light, Appearance::dark, Scheme::dark},
        {Scheme::dark, Appearance::light, Scheme::light},
        {Scheme::dark, Appearance::system, Scheme::dark},
        {Scheme::light, Appearance::system, Scheme::light},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "desktop " << (c.desktop == Scheme::dark ? "dark" : "light") << ", "
                                        << rawValue(c.appearance).toStdString());
        setDesktop(c.desktop);
        auto* tipped = new Swatch(Kestrin::canvas);
        tipped->setToolTip(QStringLiteral("Documents · 3 MB"));
        Host host(c.appearance, tipped, QSize(120, 40));
        QWidget* tip = hover(tipped);
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->palette().color(QPalette::ToolTipBase), Kestrin::surface(c.shown));
        EXPECT_EQ(tip->palette().color(QPalette::ToolTipText), Kestrin::text(c.shown));
        // Inside its 1-pixel border, clear of the text.
        const QImage image = tip->grab().toImage();
        EXPECT_EQ(pixel(image, 1, 1), Kestrin::surface(c.shown));
        QToolTip::hideText();
    }

    // A tip on show and asked for by a window of the other look is reused:
    // it takes the look of the widget that asked last.
    setDesktop(Scheme::light);
    auto* darkTipped = new Swatch(Kestrin::canvas);
    darkTipped->setToolTip(QStringLiteral("Dark window"));
    Host dark(Appearance::dark, darkTipped, QSize(120, 40));
    auto* lightTipped = new Swatch(Kestrin::canvas);
    lightTipped->setToolTip(QStringLiteral("Light window"));
    Host light(Appearance::light, lightTipped, QSize(120, 40));
    QWidget* first = hover(darkTipped);
    ASSERT_NE(first, nullptr);
    // Read before the second hover, because both pointers may name the same reused label.
    EXPECT_EQ(pixel(first->grab().toImage(), 1, 1), Kestrin::surface(Scheme::dark));
    // Nothing hides the first tip before this request, which is what brings about the reuse.
    QWidget* second = hover(lightTipped);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(pixel(second->grab().toImage(), 1, 1), Kestrin::surface(Scheme::light));
    QToolTip::hideText();
}

TEST_F(WindowScheme, MatchSystemFollowsTheDesktopWhileTheWindowIsOpen) {
    auto* swatch = new Swatch(Kestrin::text);
    Host host(Appearance::system, swatch, QSize(40, 40));
    EXPECT_EQ(pixel(host.grab(), 4, 4), Kestrin::rgb(0x0B0D14));

    setDesktop(Scheme::dark);
    EXPECT_EQ(pixel(host.grab(), 4, 4), Kestrin::rgb(0xF2F3F7));
    // The same number as the light text above, but here it is the dark canvas: the palette must
    // follow the desktop as well as the swatch.
    EXPECT_EQ(host.window()->palette().color(QPalette::Window), Kestrin::rgb(0x0B0D14));

    // A window forced light stays light whatever the desktop says.
    auto* forced = new Swatch(Kestrin::text);
    Host light(Appearance::light, forced, QSize(40, 40));
    EXPECT_EQ(pixel(light.grab(), 4, 4), Kestrin::rgb(0x0B0D14));

    setDesktop(Scheme::light);
    EXPECT_EQ(pixel(host.grab(), 4, 4), Kestrin::rgb(0x0B0D14));
}

TEST_F(WindowScheme, NoAnswerFromTheDesktopMeansLight) {
    // Starting from dark makes the fall back to light a real change; from light there would be no
    // signal to wait for.
    setDesktop(Scheme::dark);
    auto& system = Kestrin::SystemScheme::instance();
    system.setReader([] { return std::optional<Scheme>(); });
    // The spy is connected before the refresh, so the signal cannot be missed.
    QSignalSpy changed(&system, &Kestrin::SystemScheme::changed);
    system.refresh();
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(system.current(), Scheme::light);
}

TEST(SystemScheme, AnOlderAnswerDoesNotUndoANewerOne) {
    // Two questions asked one after the other: the answer to the first
    // (dark) arrives after the second was asked, and must be dropped.
    std::atomic<int> calls{0};
    // The first read answers dark and later ones light. The counter is atomic because reads may
    // run on another thread than the test.
    Kestrin::SystemScheme system(
        [&calls]() -> std::optional<Scheme> { return calls++ == 0 ? Scheme::dark : Scheme::light; });
    QSignalSpy changed(&system, &Kestrin::SystemScheme::changed);
    system.refresh();
    system.refresh();
    // Waits up to 500 times 10 ms, about 5 seconds, and keeps the event loop running so that
    // answers can be delivered.
    for (int i = 0; i < 500 && calls < 2; ++i) QTest::qWait(10);
    ASSERT_EQ(calls, 2);
    // Each answer is posted the moment its read returns.
    QTest::qWait(50);
    EXPECT_EQ(system.current(), Scheme::light);
    // Light was already current, so neither answer may announce a change. A dark answer applied
    // briefly would be counted here even though the final scheme is right.
    EXPECT_EQ(changed.count(), 0);
}

TEST(SystemScheme, AsksAgainWhenTheDesktopRewritesItsSettings) {
    testsupport::TempHome home;
    testsupport::ScopedEnvironment environment{"XDG_CONFIG_HOME"};
    // With the variable unset, the configuration folder falls back to .config under the home
    // folder, where the file is written.
    environment.unset("XDG_CONFIG_HOME");
    const QString kdeGlobals = home.file(QStringLiteral(".config/kdeglobals"));
    testsupport::writeFile(kdeGlobals, "[General]\nColorScheme=BreezeLight\n");

    // Nothing asks the desktop here but the watch.
    Kestrin::SystemScheme system([]() -> std::optional<Scheme> { return Scheme::dark; });
    // The file already exists when the watch starts, so what follows is a replacement, not a first
    // appearance.
    system.watchDesktop();
    QSignalSpy changed(&system, &Kestrin::SystemScheme::changed);
    // Replaced, as KDE writes it: a new file renamed over the old one.
    testsupport::writeFile(kdeGlobals + QStringLiteral(".new"), "[General]\nColorScheme=BreezeDark\n");
    // QFile::rename refuses to overwrite an existing file, so the old one has to go first.
    ASSERT_TRUE(QFile::remove(kdeGlobals));
    ASSERT_TRUE(QFile::rename(kdeGlobals + QStringLiteral(".new"), kdeGlobals));
    EXPECT_TRUE(changed.wait(5000));
    EXPECT_EQ(system.current(), Scheme::dark);
}

}  // namespace
