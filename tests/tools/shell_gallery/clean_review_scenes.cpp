/*
 * Builds a large Clean report in memory and puts the review page into the states the gallery
 * needs. fullReport() touches no disk: its paths, sizes and identities are made up, but the same
 * on each call for one home folder. openReview() stores a report with its preselection and then
 * switches the page to the review. openScanDetails() works on the widgets instead, so the review
 * must already be on screen when it is called.
 */
#include "tests/tools/shell_gallery/clean_review_scenes.h"

#include "clean/review/clean_actions.h"
#include "clean/review/review_buttons.h"
#include "workspace/workspace_state.h"

#include <QDir>
#include <QWidget>

#include <array>

namespace CleanReviewScenes {

CleanReport fullReport() {
    const QString home = QDir::homePath();
    struct Kind {
        CleanGroup group;
        CleanSafety safety;
        const char* folder;
        const char* title;
        const char* type;
    };
    // The loop below takes these in turn. A null type leaves the rule's type unset; only pip Cache
    // and Installer have one.
    const std::array<Kind, 8> kinds{{
        {CleanGroup::app, CleanSafety::safe, "Library/Caches/com.example.app", "App Cache", nullptr},
        {CleanGroup::developer, CleanSafety::safe, "Library/Caches/pip", "pip Cache", "pip Cache"},
        {CleanGroup::ai, CleanSafety::safe, "Library/Caches/com.example.chat", "Chat Cache", nullptr},
        {CleanGroup::installers, CleanSafety::review, "Downloads/setup", "Installer", "Installer"},
        {CleanGroup::leftovers, CleanSafety::review, "Library/Application Support/com.gone.app", "Leftover", nullptr},
        {CleanGroup::system, CleanSafety::safe, "Library/Logs/DiagnosticReports/crash", "Crash Report", nullptr},
        {CleanGroup::trash, CleanSafety::review, ".local/share/Trash/files/old", "Trashed Item", nullptr},
        {CleanGroup::managed, CleanSafety::managed, "Parallels/vm", "Virtual Machine", nullptr},
    }};
    const CleanActiveApp editor{QStringLiteral("com.example.editor"), QStringLiteral("Editor")};
    CleanReport report;
    // 300 isn't a multiple of 8 (37 * 8 + 4), so the first four kinds get 38 candidates and the
    // others 37.
    for (int i = 0; i < 300; ++i) {
        const Kind& kind = kinds[static_cast<size_t>(i % 8)];
        CleanCandidate candidate;
        // The number at the end keeps the paths unique, which matters because the selection goes
        // by path: pip Cache gives Library/Caches/pip1, then pip9, pip17 and so on.
        candidate.rule.url = home + u'/' + QString::fromUtf8(kind.folder) + QString::number(i);
        candidate.rule.title = QString::fromUtf8(kind.title) + QStringLiteral(" %1").arg(i);
        candidate.rule.group = kind.group;
        candidate.rule.safety = kind.safety;
        if (kind.type) candidate.rule.type = QString::fromUtf8(kind.type);
        // Sizes fall steadily and no two are equal, so sorting by size has one result: 3 GB for i
        // = 0, 1 GB for i = 2, 10 MB for i = 299.
        candidate.bytes = 3'000'000'000LL / (i + 1);
        // Invented, as nothing exists on disk; the octal value is the file-type bits of a folder.
        candidate.identity = FileIdentity{1, quint64(i + 1), 0040000};
        // Multiples of 8 all fall on the first kind, so the two held items and the partial one are
        // App Caches.
        if (i == 8 || i == 16) candidate.owner = editor;
        if (i == 24) candidate.partial = true;
        report.candidates.append(candidate);
    }
    const QString posix = CleanScanIssue::posixErrorDomain();
    // Codes 1 and 13 are the system's EPERM and EACCES and come with the POSIX domain; the third
    // issue has neither domain nor code.
    report.issues = {
        CleanScanIssue{QStringLiteral("~/Library/Mail"), QStringLiteral("List directory"),
                       QStringLiteral("Operation not permitted"), posix, 1},
        CleanScanIssue{QStringLiteral("~/Library/Caches/com.example.locked"), QStringLiteral("Measure"),
                       QStringLiteral("Permission denied"), posix, 13},
        CleanScanIssue{QStringLiteral("Project folders"), QStringLiteral("Discover"),
                       QStringLiteral("The scan ran out of time here."), std::nullopt, std::nullopt},
    };
    return report;
}

void openReview(Workspace& workspace, const CleanReport& report) {
    workspace.cleanReport.set(report);
    workspace.selected.set(CleanActions::preselection(CleanActions::cleanCandidates(workspace, report)));
    // Set last, so that the review opens on a finished report and selection.
    workspace.reviewingClean.set(true);
}

void openScanDetails(QWidget* window) {
    // Found by object name. If the view shows no such button nothing happens, and no sheet opens.
    if (auto* show = window->findChild<PlainTextButton*>(QStringLiteral("showLocations"))) show->click();
}

}  // namespace CleanReviewScenes
