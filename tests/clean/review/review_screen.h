#pragma once

#include "clean/review/clean_review_view.h"
#include "tests/clean/review/review_fixtures.h"
#include "tests/design/design_test_support.h"

#include <memory>

namespace reviewtest {

// The review screen in a shown window, fed from fields the test changes;
// writing the selection syncs the screen, as the workspace's signal does.
class Screen {
public:
    explicit Screen(const QList<CleanCandidate>& list, Appearance appearance = Appearance::light);

    Harness harness;
    CleanReport report;
    QList<CleanCandidate> candidates;
    std::optional<std::int64_t> free;
    CleanRemoval removal = CleanRemoval::permanent;
    bool busy = false;
    std::optional<QString> outcome;

    CleanReviewView& view() const { return *view_; }
    QWidget* window() const { return host_->window(); }
    // Syncs the screen after the test changed a field.
    void sync() { view_->sync(); }

private:
    std::unique_ptr<designtest::Host> host_;
    CleanReviewView* view_;
};

}  // namespace reviewtest
