#pragma once

#include "services/applications.h"
#include "services/storage.h"

#include <QList>

// What the application review sheet shows: the application, the data found
// for it, and whether only that data goes while the application stays.
// Identified by the application's bundle folder.
struct AppReview {
    AppRecord app;
    QList<DiskEntry> entries;
    bool clearOnly = false;

    const QString& id() const { return app.url; }
};
