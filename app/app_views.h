#pragma once

#include "app/velmoret_app.h"

// The application's own views: every page, review view, sheet and the
// menu-bar panel, each library adding its own. The window shell only knows
// the catalogue; this is where the pages meet it.
VelmoretApp::Options appViews();

// The application's version, the project's own ("0.1"): what main and
// velmoret-drive give QCoreApplication::setApplicationVersion.
QString appVersion();
