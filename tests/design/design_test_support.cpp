#include "tests/design/design_test_support.h"

#include "design/kestrin_fonts.h"
#include "design/kestrin_style.h"
#include "design/system_scheme.h"
#include "design/window_scheme.h"

#include <QApplication>
#include <QTest>

#include <cstdlib>

namespace designtest {

void prepareDesign() {
    static const bool prepared = [] {
        Kestrin::SystemScheme::instance().setReader([] { return std::optional<Kestrin::Scheme>(); });
        Kestrin::registerFonts();
        Kestrin::installStyle();
        return true;
    }();
    (void)prepared;
}

Host::Host(Appearance appearance, QWidget* content, QSize size) : window_(std::make_unique<QWidget>()) {
    prepareDesign();
    window_->setAutoFillBackground(true);
    Kestrin::setWindowAppearance(window_.get(), appearance);
    content->setParent(window_.get());
    const QSize contentSize = size.isValid() ? size : content->sizeHint();
    content->setGeometry(QRect(QPoint(0, 0), contentSize));
    window_->resize(contentSize);
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_.get())) std::abort();
}

QImage Host::grab() const { return grab(window_.get()); }

QImage Host::grab(QWidget* widget) {
    QApplication::processEvents();
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor pixel(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

QColor over(const QColor& top, double opacity, const QColor& bottom) {
    auto mix = [opacity](int a, int b) { return static_cast<int>(a * opacity + b * (1.0 - opacity) + 0.5); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

bool near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

bool contains(const QImage& image, const QRect& area, const QColor& colour) {
    const QRect clipped = area & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (QColor(image.pixel(x, y)).rgb() == colour.rgb()) return true;
        }
    }
    return false;
}

}  // namespace designtest
