#pragma once

#include "clean/review/clean_review_model.h"

#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

namespace reviewtest {

// A candidate as a scan would report it; identified unless told otherwise.
struct Item {
    QString url;
    CleanGroup group = CleanGroup::developer;
    CleanSafety safety = CleanSafety::safe;
    std::int64_t bytes = 1'000'000;
    bool partial = false;
    bool identified = true;
    std::optional<CleanActiveApp> owner;
    std::optional<QString> type;
    QString title;  // the url's last part when empty
};

CleanCandidate candidate(const Item& item);
QList<CleanCandidate> candidates(const QList<Item>& items);

CleanScanIssue issue(const QString& path, const QString& reason, std::optional<QString> domain,
                     std::optional<int> code);

// Inputs whose selection lives here, with every callback recorded.
struct Harness {
    QSet<QString> selection;
    int scans = 0;
    int closes = 0;
    QList<CleanActiveApp> quits;
    QStringList exclusions;
    QList<QList<CleanCandidate>> removals;

    CleanReviewInputs inputs(const QList<CleanCandidate>& list, CleanRemoval removal = CleanRemoval::permanent);
    CleanReviewModel model(const QList<CleanCandidate>& list, CleanRemoval removal = CleanRemoval::permanent);
};

QSet<QString> urls(const QList<CleanCandidate>& list);

}  // namespace reviewtest
