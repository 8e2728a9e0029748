#pragma once

#include "clean/engine/clean_records.h"

#include <QList>
#include <QString>

// What the scan-details sheet lists: the locations the system refused to
// let the scan read, then every other unread location grouped by reason.
struct ScanDetailsCard {
    QString title;                // "Needs Full Disk Access", or the shared reason
    QList<CleanScanIssue> issues; // in report order
};

struct ScanDetailsContent {
    QList<CleanScanIssue> blocked;  // report order
    QList<ScanDetailsCard> cards;   // the blocked card first, then one per reason

    bool hasBlocked() const { return !blocked.isEmpty(); }
    QString heading() const;
    QString explanation() const;

    static ScanDetailsContent of(const QList<CleanScanIssue>& issues);
};

// "<title> · <n>".
QString scanDetailsCardTitle(const ScanDetailsCard& card);

// Every issue as its path, two spaces and its reason, one a line, with no
// line feed after the last.
QString scanDetailsCopyList(const QList<CleanScanIssue>& issues);
