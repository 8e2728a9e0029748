#include "app/app_views.h"

#include "clean/review/clean_page.h"

VelmoretApp::Options appViews() {
    VelmoretApp::Options options;
    // Each page library registers its views here, one call each.
    registerCleanPage(options.pages);
    return options;
}

QString appVersion() { return QStringLiteral(VELMORET_VERSION); }
