#include "app/app_views.h"

VelmoretApp::Options appViews() {
    VelmoretApp::Options options;
    // Each page library registers its views here, one call each.
    return options;
}

QString appVersion() { return QStringLiteral(VELMORET_VERSION); }
