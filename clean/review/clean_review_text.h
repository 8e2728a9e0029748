#pragma once

#include "clean/engine/clean_records.h"

#include <QString>

#include <cstdint>
#include <optional>

class CleanReviewModel;

// The texts of the review screen, each made from the model alone, so that
// the screen and its tests read the same words. The names of apps in them
// are in their written-out form (platform::visibleFileName): a running
// AppImage is named by its file.
namespace CleanReviewText {

// A byte count as the review writes it: "0 KB" for nothing, else the
// file-style count.
QString byteLabel(std::int64_t bytes);

// "Cleaning" while a removal runs, else "Review".
QString title(bool busy);
// The byte label of the chosen bytes + " selected".
QString selectedSummary(const CleanReviewModel& model);
// What the disk will have free: permanent removal adds the chosen bytes
// (" free afterwards"), the Trash frees nothing yet (" free now"). None
// without a free-space reading.
std::optional<QString> freeSummary(const CleanReviewModel& model);

// "<name> holds <bytes>" for one open app, "<n> open apps hold <bytes>" for more.
QString openAppsLabel(const CleanReviewModel& model);
// The part of openAppsLabel that names an app, which gives way first when
// the label has no room: the one open app's name; empty for more apps.
QString openAppsName(const CleanReviewModel& model);
// "Quit <name> · <bytes it holds>".
QString quitItem(const CleanReviewModel& model, const CleanActiveApp& app);
inline constexpr const char* openAppsHelp = "Quit an app to include the cache it holds";

// "1 item", "2 items".
QString itemCount(qsizetype count);
// "<chosen> of <selectable> selected": what a group's focus button announces.
QString groupValue(int chosen, qsizetype selectable);

// The screen's name for a group and the sentence under it in the table.
QString groupName(CleanGroup group);
QString groupDescription(CleanGroup group);

// "Open in <owner>" for a held item, else the safety text.
QString rowStatus(const CleanCandidate& candidate);
QString keepThisItem();
// "Always keep every “<type>”".
QString keepEveryItem(const QString& type);
QString revealItem();
QString copyPathItem();

// "<n> selected": the chosen count.
QString selectedCount(const CleanReviewModel& model);
// "Select items to clean", or "Delete"/"Move to Trash" and the chosen bytes.
QString removeTitle(const CleanReviewModel& model);
// The outcome while a removal runs, "Cleaning…" before the first line.
QString progressLine(const std::optional<QString>& outcome);

}  // namespace CleanReviewText
