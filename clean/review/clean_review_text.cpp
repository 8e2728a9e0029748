/*
 * Turns values that CleanReviewModel has already derived into the English strings of the review
 * screen. Nothing here keeps state or changes the model, so the same model gives the same words.
 * Sizes go through byteLabel and app names through platform::visibleFileName, which keeps the
 * spelling alike across labels, menu items and buttons.
 */
#include "clean/review/clean_review_text.h"

#include "clean/review/clean_review_model.h"
#include "platform/file_name.h"
#include "services/byte_count.h"

namespace CleanReviewText {

// Exactly zero takes the fixed text; a single byte already goes to ByteCount::file.
QString byteLabel(std::int64_t bytes) {
    // The file-style count says "Zero KB"; the review writes "0 KB" like the sizes of its rows.
    return bytes == 0 ? QStringLiteral("0 KB") : ByteCount::file(bytes);
}

QString title(bool busy) { return busy ? QStringLiteral("Cleaning") : QStringLiteral("Review"); }

QString selectedSummary(const CleanReviewModel& model) {
    return byteLabel(model.chosenBytes()) + QStringLiteral(" selected");
}

// With 50,000,000,000 bytes free and 2,000,000,000 chosen, permanent removal labels the sum,
// 52,000,000,000, while the Trash labels the 50,000,000,000 unchanged. Nested chosen items count
// once in chosenBytes, so the sum does not promise their space twice.
std::optional<QString> freeSummary(const CleanReviewModel& model) {
    const std::optional<std::int64_t> free = model.inputs().free;
    // Tests for a missing reading, not for zero: a full disk still gets its label, starting from 0
    // bytes.
    if (!free) return std::nullopt;
    if (model.inputs().removal == CleanRemoval::trash) return byteLabel(*free) + QStringLiteral(" free now");
    return byteLabel(*free + model.chosenBytes()) + QStringLiteral(" free afterwards");
}

QString openAppsLabel(const CleanReviewModel& model) {
    const QList<CleanActiveApp>& active = model.active();
    // The name comes from openAppsName, so that function's result is exactly the start of this
    // label and can be shortened on its own.
    if (active.size() == 1) return openAppsName(model) + QStringLiteral(" holds ") + byteLabel(model.heldBytes());
    return QString::number(active.size()) + QStringLiteral(" open apps hold ") + byteLabel(model.heldBytes());
}

QString openAppsName(const CleanReviewModel& model) {
    const QList<CleanActiveApp>& active = model.active();
    // The size test also guards first(), which must not be called on an empty list.
    return active.size() == 1 ? platform::visibleFileName(active.first().name) : QString();
}

QString quitItem(const CleanReviewModel& model, const CleanActiveApp& app) {
    // Uses the bytes of this one app, where openAppsLabel gives the total over all of them.
    return QStringLiteral("Quit ") + platform::visibleFileName(app.name) + QStringLiteral(" · ") +
           byteLabel(model.heldBy(app));
}

QString itemCount(qsizetype count) {
    // Only 1 is singular, so an empty count reads "0 items".
    return QString::number(count) + (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

QString groupValue(int chosen, qsizetype selectable) {
    return QString::number(chosen) + QStringLiteral(" of ") + QString::number(selectable) + QStringLiteral(" selected");
}

QString groupName(CleanGroup group) { return rawValue(group); }

QString groupDescription(CleanGroup group) {
    // There is no default case, so a compiler that checks enum switches can point out a new group
    // without a sentence. A value that matches no case falls through to the empty string.
    switch (group) {
    case CleanGroup::app:
        return QStringLiteral(
            "Browser, chat and cloud app caches, plus rotated logs older than a week. Sign-ins and history stay.");
    case CleanGroup::developer:
        return QStringLiteral("Xcode, SwiftPM, npm, pip and other build caches, plus build folders inside your "
                              "projects. Your next build recreates them.");
    case CleanGroup::ai:
        return QStringLiteral(
            "Caches and downloaded runtimes from ChatGPT, Claude, Codex and similar apps. Chats and models stay.");
    case CleanGroup::installers:
        return QStringLiteral("DMG, PKG, XIP and installer ZIP files in Downloads, Desktop and other download folders.");
    case CleanGroup::leftovers:
        return QStringLiteral("Folders from apps that are no longer installed and untouched for 30 days. They can "
                              "hold settings, so none are preselected.");
    case CleanGroup::system:
        return QStringLiteral(
            "System logs, crash reports and Finder caches. Time Machine snapshots are listed for size only.");
    case CleanGroup::trash:
        return QStringLiteral("Everything in your Trash. Emptying it cannot be undone.");
    case CleanGroup::managed:
        return QStringLiteral("Backups, virtual disks and models that Velmoret measures but never removes. Manage "
                              "them in their own app.");
    }
    return {};
}

QString rowStatus(const CleanCandidate& candidate) {
    // The owner is tested first: an item held by an open app says so even when its rule is rated
    // safe.
    if (candidate.owner) return QStringLiteral("Open in ") + platform::visibleFileName(candidate.owner->name);
    return rawValue(candidate.rule.safety);
}

QString keepThisItem() { return QStringLiteral("Always keep this"); }

QString keepEveryItem(const QString& type) {
    return QStringLiteral("Always keep every \u201C") + type + QStringLiteral("\u201D");
}

QString revealItem() { return QStringLiteral("Reveal in Finder"); }

QString copyPathItem() { return QStringLiteral("Copy Path"); }

QString selectedCount(const CleanReviewModel& model) {
    return QString::number(model.chosenCount()) + QStringLiteral(" selected");
}

QString removeTitle(const CleanReviewModel& model) {
    // The count decides here, not the bytes: chosen items that add up to nothing still give an
    // action, "Delete 0 KB".
    if (model.chosenCount() == 0) return QStringLiteral("Select items to clean");
    const QString action =
        model.inputs().removal == CleanRemoval::trash ? QStringLiteral("Move to Trash") : QStringLiteral("Delete");
    return action + u' ' + byteLabel(model.chosenBytes());
}

QString progressLine(const std::optional<QString>& outcome) {
    // A line that is present is shown as it stands, even an empty one; the fallback is for no line
    // at all.
    return outcome ? *outcome : QStringLiteral("Cleaning\u2026");
}

}  // namespace CleanReviewText
