/*
 * Hosts the review view in a test window; a closure builds fresh inputs from the current fields on
 * each call, so changes show at the next sync().
 */
#include "tests/clean/review/review_screen.h"

namespace reviewtest {

Screen::Screen(const QList<CleanCandidate>& list, Appearance appearance) : candidates(list) {
    designtest::prepareDesign();
    report.candidates = list;
    view_ = new CleanReviewView([this] {
        CleanReviewInputs inputs = harness.inputs(candidates, removal);
        // report.candidates keeps the constructor's list when a test changes candidates.
        inputs.report = report;
        inputs.free = free;
        inputs.busy = busy;
        inputs.outcome = outcome;
        inputs.selected.set = [this](const QSet<QString>& urls) {
            harness.selection = urls;
            view_->sync();
        };
        return inputs;
    });
    host_ = std::make_unique<designtest::Host>(appearance, view_, QSize(1200, 772));
}

}  // namespace reviewtest
