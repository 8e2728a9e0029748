/*
 * Prepares the design for a test program, shows widgets in a window under a chosen appearance and
 * compares the pixels that come out. A test builds a Host, which prepares the design first, then
 * grabs its picture and puts questions to the pixel helpers. Grabs are converted to RGB32, so
 * transparency plays no part in a comparison. prepareDesign() and setDesktop() act on one shared
 * SystemScheme instance, so an answer set by one test stays in force for those after it.
 */
#include "tests/design/design_test_support.h"

#include "design/kestrin_fonts.h"
#include "design/kestrin_style.h"
#include "design/system_scheme.h"
#include "design/window_scheme.h"

#include <QApplication>
#include <QBackingStore>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace designtest {

void prepareDesign() {
    // The initialiser of a function-local static runs once per process, so a later call does not
    // put back the reader that setDesktop() has replaced.
    static const bool prepared = [] {
        Kestrin::SystemScheme::instance().setReader([] { return std::optional<Kestrin::Scheme>(); });
        Kestrin::registerFonts();
        Kestrin::installStyle();
        return true;
    }();
    (void)prepared;
}

void setDesktop(Kestrin::Scheme scheme) {
    auto& system = Kestrin::SystemScheme::instance();
    system.setReader([scheme] { return std::optional<Kestrin::Scheme>(scheme); });
    if (system.current() == scheme) return;
    QSignalSpy changed(&system, &Kestrin::SystemScheme::changed);
    system.refresh();
    // wait() counts only signals that arrive after it starts, so this needs refresh() to answer
    // through the event loop and not inside the call.
    if (!changed.wait(5000)) ADD_FAILURE() << "the design never took in the desktop's answer";
}

Host::Host(Appearance appearance, QWidget* content, QSize size) : window_(std::make_unique<QWidget>()) {
    prepareDesign();
    window_->setAutoFillBackground(true);
    Kestrin::setWindowAppearance(window_.get(), appearance);
    content->setParent(window_.get());
    // A default QSize is -1 by -1 and so invalid, which selects the size hint.
    const QSize contentSize = size.isValid() ? size : content->sizeHint();
    content->setGeometry(QRect(QPoint(0, 0), contentSize));
    window_->resize(contentSize);
    window_->show();
    // A constructor cannot use gtest's fatal assertions, so a window that does not show ends the
    // whole program.
    if (!QTest::qWaitForWindowExposed(window_.get())) std::abort();
}

QImage Host::grab() const { return grab(window_.get()); }

StaleArea staleArea(QWidget* window) {
    // A window's repaint waits for its next frame (QWindow::requestUpdate()).
    QTest::qWait(50);
    StaleArea stale;
    QPaintDevice* store = window->backingStore()->paintDevice();
    if (store->devType() != QInternal::Image) {
        ADD_FAILURE() << "the backing store is not an image";
        return stale;
    }
    // Read directly: the offscreen screen's own grab cuts it to the window's size in points.
    const QImage shown = static_cast<QImage*>(store)->convertToFormat(QImage::Format_RGB32);
    const QImage full = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.size() != full.size()) {
        ADD_FAILURE() << "the backing store and the window differ in size";
        return stale;
    }
    for (int y = 0; y < full.height(); ++y) {
        const auto* left = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* painted = reinterpret_cast<const QRgb*>(full.constScanLine(y));
        for (int x = 0; x < full.width(); ++x) {
            if (left[x] == painted[x]) continue;
            ++stale.pixels;
            // Uniting with the initial null rectangle gives the single pixel; differences at (3,
            // 2) and (5, 7) then give a rectangle 3 wide and 6 high from (3, 2).
            stale.where |= QRect(x, y, 1, 1);
        }
    }
    return stale;
}

QImage Host::grab(QWidget* widget) {
    QApplication::processEvents();
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor pixel(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

MarkCover markCover(const QImage& without, const QImage& with, const QList<QColor>& plain) {
    MarkCover cover;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) == without.pixel(x, y)) continue;
            ++cover.changed;
            if (!plain.contains(pixel(without, x, y))) ++cover.covered;
        }
    }
    return cover;
}

QColor over(const QColor& top, double opacity, const QColor& bottom) {
    // Adding 0.5 before the cut to int rounds to the nearest: 255 at 0.5 over 0 makes 127.5, then
    // 128.
    auto mix = [opacity](int a, int b) { return static_cast<int>(a * opacity + b * (1.0 - opacity) + 0.5); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

bool near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

bool contains(const QImage& image, const QRect& area, const QColor& colour) {
    // An area wholly outside the image becomes an empty rectangle, the loops do not run and the
    // answer is false.
    const QRect clipped = area & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (QColor(image.pixel(x, y)).rgb() == colour.rgb()) return true;
        }
    }
    return false;
}

int edgeFaults(const QImage& image, const QColor& colour) {
    int faults = 0;
    const int right = image.width() - 1, bottom = image.height() - 1;
    const auto expect = [&](int x, int y, bool onEdge) {
        if ((QColor(image.pixel(x, y)).rgb() == colour.rgb()) != onEdge) ++faults;
    };
    for (int x = 0; x <= right; ++x) {
        expect(x, 0, true);
        expect(x, bottom, true);
    }
    // The rows at 0 and `bottom` are done, so the sides leave them out and no corner counts twice.
    for (int y = 1; y < bottom; ++y) {
        expect(0, y, true);
        expect(right, y, true);
    }
    // In a 40 x 20 image the four inner points are (19, 1), (19, 18), (1, 9) and (38, 9).
    expect(right / 2, 1, false);
    expect(right / 2, bottom - 1, false);
    expect(1, bottom / 2, false);
    expect(right - 1, bottom / 2, false);
    return faults;
}

}  // namespace designtest
