/*
 * Runs the application; the QApplication is declared first, so it outlives the widgets that
 * VelmoretApp owns.
 */
#include "app/app_views.h"
#include "app/velmoret_app.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmoret"));
    QApplication::setApplicationVersion(appVersion());
    VelmoretApp velmoret(appViews());
    velmoret.start();
    application.exec();
    return 0;
}
