/*
 * Checks what CleanReviewModel works out from a report, a selection and a removal mode, and how
 * CleanReviewText puts it into words. A Harness holds the selection and builds models from it;
 * toggles and presets called on a model change harness.selection, so tests read the result there
 * or build a new model to see its effect. The /h paths are made-up strings, and candidates are
 * written as short rows of url, group, safety, bytes, partial flag, identified flag and holding
 * app, with the later ones left to defaults.
 */
#include "clean/review/clean_review_model.h"
#include "clean/review/clean_review_text.h"
#include "tests/clean/review/review_fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace reviewtest;

// A second app beside the fixture's kEditor, for the cases where several apps hold items.
const CleanActiveApp kBrowser{QStringLiteral("com.example.browser"), QStringLiteral("Browser")};

TEST(CleanReviewModel, NoCandidatesLeavesEveryPresetActiveAndNothingToRemove) {
    Harness harness;
    const CleanReviewModel model = harness.model({});
    EXPECT_TRUE(model.groups().isEmpty());
    // A focus on a group can't bring it up when the report has no items at all.
    EXPECT_EQ(model.shownGroup(CleanGroup::trash), std::nullopt);
    EXPECT_TRUE(model.chosen().isEmpty());
    EXPECT_EQ(model.chosenBytes(), 0);
    for (const CleanPreset preset : allCleanPresets) {
        // With no candidates each preset stands for an empty set, which equals the empty
        // selection. An active preset is not enabled, since applying it would change nothing.
        EXPECT_TRUE(model.presetActive(preset)) << presetTitle(preset).toStdString();
        EXPECT_FALSE(model.presetEnabled(preset));
    }
    EXPECT_EQ(CleanReviewText::selectedSummary(model), QStringLiteral("0 KB selected"));
    EXPECT_EQ(CleanReviewText::selectedCount(model), QStringLiteral("0 selected"));
    EXPECT_EQ(CleanReviewText::removeTitle(model), QStringLiteral("Select items to clean"));
}

TEST(CleanReviewModel, TrashModeMakesTheTrashUnavailableAndLeavesItOutOfThePresets) {
    Harness harness;
    // Neither row gives a size, so each takes the default of 1,000,000 bytes that the totals below
    // rest on.
    const QList<CleanCandidate> list = candidates({
        {QStringLiteral("/h/.cache/pip"), CleanGroup::developer},
        {QStringLiteral("/h/.local/share/Trash/files/old"), CleanGroup::trash},
    });
    const QString trashed = list[1].id();
    harness.selection = {list[0].id(), trashed};

    // Items already in the Trash can't be moved there, so in this mode the row counts for nothing
    // although its id is selected.
    const CleanReviewModel trash = harness.model(list, CleanRemoval::trash);
    EXPECT_EQ(trash.rowState(list[1]), SelectionState::unavailable);
    EXPECT_EQ(trash.group(CleanGroup::trash).state, SelectionState::unavailable);
    EXPECT_FALSE(trash.presetIds(CleanPreset::all).contains(trashed));
    EXPECT_FALSE(trash.recommended().contains(trashed));
    EXPECT_EQ(urls(trash.chosen()), QSet<QString>{list[0].id()});
    EXPECT_EQ(trash.chosenBytes(), 1'000'000);
    // The stale trash url stays in the selection, so no preset matches it.
    EXPECT_FALSE(trash.presetActive(CleanPreset::all));

    // The same selection under permanent removal: both rows count, 1,000,000 + 1,000,000 bytes,
    // and together they are exactly the preset for all.
    const CleanReviewModel permanent = harness.model(list, CleanRemoval::permanent);
    EXPECT_EQ(permanent.rowState(list[1]), SelectionState::checked);
    EXPECT_TRUE(permanent.presetActive(CleanPreset::all));
    EXPECT_EQ(permanent.chosenBytes(), 2'000'000);
}

TEST(CleanReviewModel, AnAppHoldingThreeCandidatesIsOneOpenApp) {
    Harness harness;
    const QList<CleanCandidate> list = candidates({
        {QStringLiteral("/h/a"), CleanGroup::app, CleanSafety::safe, 3'000'000, false, true, kEditor},
        {QStringLiteral("/h/b"), CleanGroup::app, CleanSafety::safe, 1'000'000},
        {QStringLiteral("/h/c"), CleanGroup::app, CleanSafety::review, 200'000'000, false, true, kEditor},
        {QStringLiteral("/h/d"), CleanGroup::developer, CleanSafety::safe, 1'000'000'000, false, true, kEditor},
    });
    const CleanReviewModel model = harness.model(list);
    EXPECT_EQ(model.active(), QList<CleanActiveApp>{kEditor});
    // The bytes of a, c and d: 3,000,000 + 200,000,000 + 1,000,000,000. Group and safety make no
    // difference to what an app holds, and b is left out because no app has it open.
    EXPECT_EQ(model.heldBytes(), 1'203'000'000);
    EXPECT_EQ(model.heldBy(kEditor), 1'203'000'000);
    // The item a is safe too, but being open in an app keeps it out of the recommendation.
    EXPECT_EQ(model.recommended(), QSet<QString>{QStringLiteral("/h/b")});
    EXPECT_EQ(model.rowState(list[0]), SelectionState::unavailable);
    // The group's one item is held, which leaves nothing in it to select.
    EXPECT_EQ(model.group(CleanGroup::developer).state, SelectionState::unavailable);
    EXPECT_EQ(CleanReviewText::openAppsLabel(model), QStringLiteral("Editor holds 1.2 GB"));
    EXPECT_EQ(CleanReviewText::quitItem(model, kEditor), QStringLiteral("Quit Editor · 1.2 GB"));
    EXPECT_EQ(CleanReviewText::rowStatus(list[0]), QStringLiteral("Open in Editor"));
    EXPECT_EQ(CleanReviewText::rowStatus(list[1]), QStringLiteral("Safe"));

    // A second app, and one with the same identifier under another name, count apart.
    const CleanActiveApp renamed{kEditor.id, QStringLiteral("Editor Beta")};
    const QList<CleanCandidate> more = list + candidates({
        {QStringLiteral("/h/e"), CleanGroup::app, CleanSafety::safe, 1'000, false, true, kBrowser},
        {QStringLiteral("/h/f"), CleanGroup::app, CleanSafety::safe, 1'000, false, true, renamed},
    });
    const CleanReviewModel two = harness.model(more);
    // Apps are compared by identifier and name together, so the renamed one is not merged with
    // kEditor. They are listed in the order in which the candidates first mention them.
    EXPECT_EQ(two.active(), (QList<CleanActiveApp>{kEditor, kBrowser, renamed}));
    // The total is now 1,203,002,000 bytes, which still rounds to 1.2 GB.
    EXPECT_EQ(CleanReviewText::openAppsLabel(two), QStringLiteral("3 open apps hold 1.2 GB"));
    EXPECT_EQ(CleanReviewText::quitItem(two, kBrowser), QStringLiteral("Quit Browser · 1 KB"));
}

TEST(CleanReviewModel, StaleAndUnselectableUrlsCountForNothingButStaySelected) {
    Harness harness;
    const QList<CleanCandidate> list = candidates({
        {QStringLiteral("/h/pip"), CleanGroup::developer, CleanSafety::safe, 3'000'000},
        {QStringLiteral("/h/vm"), CleanGroup::managed, CleanSafety::managed, 9'000'000},
        {QStringLiteral("/h/npm"), CleanGroup::developer, CleanSafety::review, 2'000'000},
    });
    // One selectable item, one that is in the report but managed, and one that the report no
    // longer has.
    harness.selection = {QStringLiteral("/h/pip"), QStringLiteral("/h/vm"), QStringLiteral("/h/gone")};
    const CleanReviewModel model = harness.model(list);
    EXPECT_EQ(urls(model.chosen()), QSet<QString>{QStringLiteral("/h/pip")});
    EXPECT_EQ(model.chosenBytes(), 3'000'000);
    EXPECT_EQ(CleanReviewText::selectedCount(model), QStringLiteral("1 selected"));
    EXPECT_EQ(CleanReviewText::removeTitle(model), QStringLiteral("Delete 3 MB"));
    // A preset is active only when the selection equals its set, and no preset's set has the
    // managed or the missing url.
    for (const CleanPreset preset : allCleanPresets) EXPECT_FALSE(model.presetActive(preset));

    // A row toggle keeps the stale urls where they are.
    model.toggleRow(QStringLiteral("/h/npm"));
    EXPECT_EQ(harness.selection, (QSet<QString>{QStringLiteral("/h/pip"), QStringLiteral("/h/vm"),
                                                QStringLiteral("/h/gone"), QStringLiteral("/h/npm")}));
    // Toggling a selected row takes it out again.
    harness.model(list).toggleRow(QStringLiteral("/h/pip"));
    EXPECT_FALSE(harness.selection.contains(QStringLiteral("/h/pip")));
}

TEST(CleanReviewModel, GroupStatesAndTheirToggle) {
    // App caches has three items but only two that can be selected, because a3 is not identified.
    // The managed group and the AI group have one item each, neither of them selectable.
    const QList<CleanCandidate> list = candidates({
        {QStringLiteral("/h/a1"), CleanGroup::app},
        {QStringLiteral("/h/a2"), CleanGroup::app},
        {QStringLiteral("/h/a3"), CleanGroup::app, CleanSafety::safe, 5, false, /*identified=*/false},
        {QStringLiteral("/h/vm"), CleanGroup::managed, CleanSafety::managed},
        {QStringLiteral("/h/held"), CleanGroup::ai, CleanSafety::safe, 7, false, true, kEditor},
    });
    struct Case {
        const char* name;
        QSet<QString> before;
        SelectionState state;
        QSet<QString> after;  // once the App caches box is pressed
    };
    // An id that belongs to no candidate. It shows that a group's box leaves the rest of the
    // selection alone.
    const QString outside = QStringLiteral("/h/elsewhere");
    // The state compares the selection with the selectable ids a1 and a2 only. In the last case
    // both are selected, so the group is checked and the press removes just those two; a3 was
    // selected as well, but has no part in the toggle and stays.
    const Case cases[] = {
        {"unchecked selects every selectable item", {outside}, SelectionState::unchecked,
         {outside, QStringLiteral("/h/a1"), QStringLiteral("/h/a2")}},
        {"mixed selects the rest", {QStringLiteral("/h/a2")}, SelectionState::mixed,
         {QStringLiteral("/h/a1"), QStringLiteral("/h/a2")}},
        {"checked removes only the group's items",
         {outside, QStringLiteral("/h/a1"), QStringLiteral("/h/a2"), QStringLiteral("/h/a3")}, SelectionState::checked,
         {outside, QStringLiteral("/h/a3")}},
    };
    for (const Case& c : cases) {
        Harness harness;
        harness.selection = c.before;
        const CleanReviewModel model = harness.model(list);
        const CleanGroupSelection app = model.group(CleanGroup::app);
        EXPECT_EQ(app.state, c.state) << c.name;
        // The count of items includes a3, so it can be higher than the number of selectable ids.
        EXPECT_EQ(app.items.size(), 3) << c.name;
        model.toggleGroup(app.selectable);
        EXPECT_EQ(harness.selection, c.after) << c.name;
    }

    Harness harness;
    harness.selection = {QStringLiteral("/h/vm")};
    const CleanReviewModel model = harness.model(list);
    // The managed item is selected, yet its group is unavailable rather than checked: with nothing
    // selectable, the selection isn't considered. A group without items, such as the Trash here,
    // gives the same state.
    EXPECT_EQ(model.group(CleanGroup::managed).state, SelectionState::unavailable);
    EXPECT_EQ(model.group(CleanGroup::ai).state, SelectionState::unavailable);
    EXPECT_EQ(model.group(CleanGroup::trash).state, SelectionState::unavailable);
    // An unavailable group has nothing to toggle: the set stays as it is.
    model.toggleGroup(model.group(CleanGroup::managed).selectable);
    EXPECT_EQ(harness.selection, QSet<QString>{QStringLiteral("/h/vm")});
}

TEST(CleanReviewModel, ShownGroupFallsBackWhileTheFocusWaitsForItsGroup) {
    Harness harness;
    const QList<CleanCandidate> both = candidates({
        {QStringLiteral("/h/dmg"), CleanGroup::installers},
        {QStringLiteral("/h/pip"), CleanGroup::developer},
    });
    const std::optional<CleanGroup> focus = CleanGroup::installers;
    // Groups come in an order of their own, not the report's: installers is listed first above,
    // but developer leads here.
    EXPECT_EQ(harness.model(both).groups(), (QList<CleanGroup>{CleanGroup::developer, CleanGroup::installers}));
    EXPECT_EQ(harness.model(both).shownGroup(focus), CleanGroup::installers);
    // Without a focus the first group is shown.
    EXPECT_EQ(harness.model(both).shownGroup(std::nullopt), CleanGroup::developer);
    // Dropping the first row leaves only the developer item. The model falls back to that group
    // for showing and leaves the focus value itself unchanged.
    EXPECT_EQ(harness.model(both.mid(1)).shownGroup(focus), CleanGroup::developer);
    // The same focus, once its group returns, shows it again.
    EXPECT_EQ(harness.model(both).shownGroup(focus), CleanGroup::installers);
}

TEST(CleanReviewModel, PresetsFollowTheSelectionExactly) {
    Harness harness;
    const QList<CleanCandidate> list = candidates({
        {QStringLiteral("/h/safe"), CleanGroup::developer, CleanSafety::safe},
        {QStringLiteral("/h/partial"), CleanGroup::developer, CleanSafety::safe, 0, true},
        {QStringLiteral("/h/review"), CleanGroup::leftovers, CleanSafety::review},
    });
    // Suggested takes neither the partial item, although it is rated safe, nor the one that needs
    // review.
    harness.model(list).applyPreset(CleanPreset::suggested);
    EXPECT_EQ(harness.selection, QSet<QString>{QStringLiteral("/h/safe")});
    EXPECT_TRUE(harness.model(list).presetActive(CleanPreset::suggested));
    // An active preset can't be applied again, while another that would change the selection stays
    // enabled.
    EXPECT_FALSE(harness.model(list).presetEnabled(CleanPreset::suggested));
    EXPECT_TRUE(harness.model(list).presetEnabled(CleanPreset::all));

    harness.model(list).toggleRow(QStringLiteral("/h/review"));
    // The selection is now safe and review: more than suggested, less than all and not empty, so
    // none of them matches.
    for (const CleanPreset preset : allCleanPresets) EXPECT_FALSE(harness.model(list).presetActive(preset));

    harness.model(list).applyPreset(CleanPreset::all);
    // Unlike suggested, the preset for all takes the partial and review items too.
    EXPECT_EQ(harness.selection, urls(list));
    harness.model(list).applyPreset(CleanPreset::none);
    EXPECT_TRUE(harness.selection.isEmpty());

    // The selection is empty at this point, so suggested and all would be enabled if it weren't
    // for the busy flag.
    CleanReviewInputs busy = harness.inputs(list);
    busy.busy = true;
    for (const CleanPreset preset : allCleanPresets) EXPECT_FALSE(CleanReviewModel(busy).presetEnabled(preset));
}

TEST(CleanReviewModel, ChosenBytesCountAnItemInsideAnotherOnce) {
    Harness harness;
    const QList<CleanCandidate> list = candidates({
        {QStringLiteral("/h/Library/Caches/Homebrew/downloads"), CleanGroup::developer, CleanSafety::safe, 10'000'000},
        {QStringLiteral("/h/Library/Caches/Homebrew/downloads/x.dmg"), CleanGroup::installers, CleanSafety::safe,
         4'000'000},
        {QStringLiteral("/h/Library/Caches/Homebrew/downloads-old"), CleanGroup::developer, CleanSafety::safe,
         1'000'000},
    });
    // Everything is selected, including x.dmg, which lies inside the selected downloads folder.
    harness.selection = urls(list);
    const CleanReviewModel model = harness.model(list);
    // 10,000,000 for downloads plus 1,000,000 for downloads-old; the 4,000,000 of x.dmg are
    // already part of downloads. The folder downloads-old only shares the start of its name and is
    // not inside, so paths have to be compared by whole parts.
    EXPECT_EQ(model.chosenBytes(), 11'000'000);
    EXPECT_EQ(CleanReviewText::removeTitle(model), QStringLiteral("Delete 11 MB"));
    // Each group alone holds only its own items.
    EXPECT_EQ(model.group(CleanGroup::installers).chosenBytes, 4'000'000);
    // With the 4,000,000 of installers the groups add up to 15,000,000, so group totals need not
    // sum to the 11,000,000 chosen overall.
    EXPECT_EQ(model.group(CleanGroup::developer).chosenBytes, 11'000'000);
}

TEST(CleanReviewText, SummaryFollowsTheRemovalAndTheFreeSpace) {
    Harness harness;
    const QList<CleanCandidate> list = candidates({{QStringLiteral("/h/pip"), CleanGroup::developer,
                                                    CleanSafety::safe, 2'000'000}});
    harness.selection = urls(list);
    struct Case {
        CleanRemoval removal;
        // No value means that the free space is unknown, which is different from a known zero.
        std::optional<std::int64_t> free;
        std::optional<QString> freeText;
        const char* remove;
    };
    // Permanent removal adds the chosen bytes to the free space: 0 + 2,000,000 gives 2 MB
    // afterwards, and 5,002,000,000 still reads as 5 GB. Moving to the Trash frees nothing, so the
    // present figure is shown as it is. Without a figure there is no sentence at all.
    const Case cases[] = {
        {CleanRemoval::permanent, std::nullopt, std::nullopt, "Delete 2 MB"},
        {CleanRemoval::permanent, 5'000'000'000, QStringLiteral("5 GB free afterwards"), "Delete 2 MB"},
        {CleanRemoval::permanent, 0, QStringLiteral("2 MB free afterwards"), "Delete 2 MB"},
        {CleanRemoval::trash, 5'000'000'000, QStringLiteral("5 GB free now"), "Move to Trash 2 MB"},
        {CleanRemoval::trash, 0, QStringLiteral("0 KB free now"), "Move to Trash 2 MB"},
    };
    for (const Case& c : cases) {
        CleanReviewInputs inputs = harness.inputs(list, c.removal);
        // Set on the inputs before the model is built from them, as the harness call takes only
        // the list and the removal mode.
        inputs.free = c.free;
        const CleanReviewModel model(inputs);
        EXPECT_EQ(CleanReviewText::selectedSummary(model), QStringLiteral("2 MB selected"));
        EXPECT_EQ(CleanReviewText::freeSummary(model), c.freeText);
        EXPECT_EQ(CleanReviewText::removeTitle(model), QString::fromUtf8(c.remove));
    }
}

TEST(CleanReviewText, CoverageSentences) {
    const QString posix = CleanScanIssue::posixErrorDomain();
    struct Case {
        const char* name;
        bool limit;
        bool partial;
        QList<CleanScanIssue> issues;
        bool shown;
        const char* label;
    };
    // In the last case a and b, with codes 13 and 1 in the POSIX domain, are the 2 locations that
    // need access. The other 4 were not measured: c has another code, d has neither domain nor
    // code, e has code 13 in a different domain and f has no code. The limit and the partial item
    // share one sentence, so having both doesn't repeat it.
    const Case cases[] = {
        {"complete", false, false, {}, false, ""},
        {"limit", true, false, {}, true, "Some sizes are estimated or incomplete."},
        {"partial", false, true, {}, true, "Some sizes are estimated or incomplete."},
        {"one blocked", false, false, {issue(QStringLiteral("~/a"), QStringLiteral("Permission denied"), posix, 13)},
         true, "1 locations need Full Disk Access."},
        {"every kind",
         true,
         true,
         {issue(QStringLiteral("~/a"), QStringLiteral("Permission denied"), posix, 13),
          issue(QStringLiteral("~/b"), QStringLiteral("Operation not permitted"), posix, 1),
          issue(QStringLiteral("~/c"), QStringLiteral("No such file"), posix, 2),
          issue(QStringLiteral("~/d"), QStringLiteral("Timed out"), std::nullopt, std::nullopt),
          issue(QStringLiteral("~/e"), QStringLiteral("Denied"), QStringLiteral("OtherDomain"), 13),
          issue(QStringLiteral("~/f"), QStringLiteral("No code"), posix, std::nullopt)},
         true,
         "Some sizes are estimated or incomplete. 2 locations need Full Disk Access. 4 locations were not "
         "measured."},
    };
    for (const Case& c : cases) {
        Harness harness;
        // The list passed here stays empty in every case. The coverage is read from the report,
        // whose fields are filled in below.
        CleanReviewInputs inputs = harness.inputs({});
        inputs.report.limitReached = c.limit;
        inputs.report.issues = c.issues;
        // A partial candidate the exclusions hide still counts.
        if (c.partial)
            inputs.report.candidates = candidates({{QStringLiteral("/h/p"), CleanGroup::app, CleanSafety::safe, 0, true}});
        const CleanReviewModel model(inputs);
        // The flag and the label must agree: the label is empty exactly when the coverage isn't
        // shown.
        EXPECT_EQ(model.showsCoverage(), c.shown) << c.name;
        EXPECT_EQ(model.coverageLabel(), QString::fromUtf8(c.label)) << c.name;
    }
}

TEST(CleanReviewText, CountsAndMenuTexts) {
    EXPECT_EQ(CleanReviewText::itemCount(1), QStringLiteral("1 item"));
    // Only one takes the singular, so zero reads as a plural.
    EXPECT_EQ(CleanReviewText::itemCount(0), QStringLiteral("0 items"));
    // Larger counts are written without a thousands separator.
    EXPECT_EQ(CleanReviewText::itemCount(12000), QStringLiteral("12000 items"));
    EXPECT_EQ(CleanReviewText::groupValue(2, 3), QStringLiteral("2 of 3 selected"));
    EXPECT_EQ(CleanReviewText::keepEveryItem(QStringLiteral("pnpm Cache")),
              QStringLiteral("Always keep every \u201Cpnpm Cache\u201D"));
    // Before the first progress text arrives a general line stands in, and after that the text is
    // passed on unchanged.
    EXPECT_EQ(CleanReviewText::progressLine(std::nullopt), QStringLiteral("Cleaning\u2026"));
    EXPECT_EQ(CleanReviewText::progressLine(QStringLiteral("Cleaning 1 of 3 · pip Cache")),
              QStringLiteral("Cleaning 1 of 3 · pip Cache"));
    // Zero is given in KB, in line with the empty summary in the first test.
    EXPECT_EQ(CleanReviewText::byteLabel(0), QStringLiteral("0 KB"));
    EXPECT_EQ(CleanReviewText::title(true), QStringLiteral("Cleaning"));
    EXPECT_EQ(CleanReviewText::title(false), QStringLiteral("Review"));
}

}  // namespace
