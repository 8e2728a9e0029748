#include "app/app_views.h"

#include "clean/review/clean_review_view.h"

VelmoretApp::Options appViews() {
    VelmoretApp::Options options;
    // Each page library registers its views here, one call each.
    CleanReviewView::registerIn(options.pages);
    return options;
}

QString appVersion() { return QStringLiteral(VELMORET_VERSION); }
