/*
 * Builds the cleanup candidates and model inputs that the review tests run on. candidate() expands
 * a compact Item into a full candidate, and Harness points the inputs' callbacks at its own
 * fields, so a test can read back what was asked for. The callbacks capture the Harness by
 * pointer, so it must stay in place and outlive the inputs and models made from it.
 */
#include "tests/clean/review/review_fixtures.h"

namespace reviewtest {

CleanCandidate candidate(const Item& item) {
    CleanCandidate result;
    result.rule.url = item.url;
    // Section -1 is what follows the last slash: "/h/cache/00000" gets the title "00000".
    result.rule.title = item.title.isEmpty() ? item.url.section(u'/', -1) : item.title;
    result.rule.group = item.group;
    result.rule.safety = item.safety;
    result.rule.type = item.type;
    result.bytes = item.bytes;
    result.partial = item.partial;
    // Derived from the url, so equal urls give equal identities within a run.
    if (item.identified) result.identity = FileIdentity{1, quint64(qHash(item.url)), 0040000};
    result.owner = item.owner;
    return result;
}

QList<CleanCandidate> candidates(const QList<Item>& items) {
    QList<CleanCandidate> result;
    for (const Item& item : items) result.append(candidate(item));
    return result;
}

CleanScanIssue issue(const QString& path, const QString& reason, std::optional<QString> domain,
                     std::optional<int> code) {
    return CleanScanIssue{path, QStringLiteral("Measure"), reason, std::move(domain), code};
}

CleanReviewInputs Harness::inputs(const QList<CleanCandidate>& list, CleanRemoval removal) {
    CleanReviewInputs result;
    result.report.candidates = list;
    result.candidates = list;
    result.removal = removal;
    result.selected.get = [this] { return selection; };
    result.selected.set = [this](const QSet<QString>& value) { selection = value; };
    result.scanAgain = [this] { ++scans; };
    result.close = [this] { ++closes; };
    result.quit = [this](const CleanActiveApp& app) { quits.append(app); };
    result.exclude = [this](const QString& entry) { exclusions.append(entry); };
    result.remove = [this](const QList<CleanCandidate>& items) { removals.append(items); };
    return result;
}

CleanReviewModel Harness::model(const QList<CleanCandidate>& list, CleanRemoval removal) {
    return CleanReviewModel(inputs(list, removal));
}

QSet<QString> urls(const QList<CleanCandidate>& list) {
    QSet<QString> result;
    for (const CleanCandidate& each : list) result.insert(each.id());
    return result;
}

}  // namespace reviewtest
