#pragma once

#include "clean/review/clean_review_model.h"
#include "tests/support/text_printers.h"

#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>
#include <ostream>
#include <utility>

namespace reviewtest {

// An open app that holds caches in the fixtures.
inline const CleanActiveApp kEditor{QStringLiteral("com.example.editor"), QStringLiteral("Editor")};

// A candidate as a scan would report it; identified unless told otherwise.
struct Item {
    Item(QString url, CleanGroup group = CleanGroup::developer, CleanSafety safety = CleanSafety::safe,
         std::int64_t bytes = 1'000'000, bool partial = false, bool identified = true,
         std::optional<CleanActiveApp> owner = std::nullopt, std::optional<QString> type = std::nullopt,
         QString title = {})
        : url(std::move(url)), group(group), safety(safety), bytes(bytes), partial(partial), identified(identified),
          owner(std::move(owner)), type(std::move(type)), title(std::move(title)) {}

    QString url;
    CleanGroup group;
    CleanSafety safety;
    std::int64_t bytes;
    bool partial;
    bool identified;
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

