#pragma once

#include <QList>
#include <QString>

// One launch agent or daemon, read from its property-list file.
struct StartupRecord {
    QString path;     // the property-list file; also the record's identity
    QString label;    // the file's "Label"
    QString scope;    // "User agent", "Shared agent" or "System daemon"
    QString program;  // what the job runs, or "–" when the file names nothing

    const QString& id() const { return path; }

    // The user's launch agents, the shared launch agents and the system's
    // launch daemons, sorted by label in the Finder's order (stable). What
    // cannot be read is left out; nothing fails.
    static QList<StartupRecord> discover();
};
