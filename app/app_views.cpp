#include "app/app_views.h"

#include "pages/analyze/analyze_views.h"

VelmoretApp::Options appViews() {
    VelmoretApp::Options options;
    // Each page library registers its views here, one call each.
    addAnalyzeViews(options.pages);
    return options;
}

QString appVersion() { return QStringLiteral(VELMORET_VERSION); }
