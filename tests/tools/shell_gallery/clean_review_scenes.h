#pragma once

#include "clean/engine/clean_records.h"

class Workspace;

// The Clean review as the gallery shows it: a report of 300 candidates over
// all eight groups, with an open app holding some, a partial item and
// issues of both kinds; or a report that found nothing.
namespace CleanReviewScenes {

CleanReport fullReport();

// Opens the review on `report` with its safe items selected.
void openReview(Workspace& workspace, const CleanReport& report);

// Opens the scan-details sheet of the review shown in `window`.
void openScanDetails(QWidget* window);

}  // namespace CleanReviewScenes
