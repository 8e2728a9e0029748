#include "app/app_views.h"

#include "pages/software/software_pages.h"

VelmoretApp::Options appViews() {
    VelmoretApp::Options options;
    // Each page library registers its views here, one call each.
    addSoftwarePages(options.pages);
    return options;
}

QString appVersion() { return QStringLiteral(VELMORET_VERSION); }
