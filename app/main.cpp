#include "design/kestrin_tokens.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmoret"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Velmoret"));
    window.setMinimumSize(880, 610);
    window.resize(1200, 772);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Kestrin::canvas(Kestrin::Scheme::light));
    palette.setColor(QPalette::WindowText, Kestrin::text(Kestrin::Scheme::light));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.show();
    return app.exec();
}
