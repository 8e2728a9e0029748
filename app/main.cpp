#include "design/appearance.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_style.h"
#include "design/window_scheme.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmoret"));
    Kestrin::registerFonts();
    Kestrin::installStyle();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Velmoret"));
    window.setMinimumSize(880, 610);
    window.resize(1200, 772);
    window.setFont(Kestrin::font(Kestrin::Family::geist, 13));
    // The window paints its canvas through the palette the appearance gives it.
    window.setAutoFillBackground(true);
    Kestrin::setWindowAppearance(&window, Appearance::light);
    window.show();
    return app.exec();
}
