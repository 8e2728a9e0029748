/*
 * Fills the workspace state behind the Analyze and AI Tools pages with fixed reports, so that
 * pictures of them come out alike. item() makes a real file or folder in the home folder and
 * describes it with an invented size, and the scenes gather such entries into reports. A scene
 * then sets the report, and any selection made from its entries, and navigates to its page. The
 * home folder must already be the temporary one, as the items are really written there.
 */
#include "tests/tools/shell_gallery/analyze_scenes.h"

#include "services/storage.h"
#include "workspace/workspace_state.h"

#include <QDir>
#include <QFile>

namespace AnalyzeScenes {

namespace {

// Decimal units in 64 bits: 182 * GB is 182,000,000,000, far beyond a 32-bit int.
constexpr std::int64_t MB = 1000 * 1000;
constexpr std::int64_t GB = 1000 * MB;

// An entry for a real item of the fixture home, made when missing.
DiskEntry item(const QString& relative, std::int64_t bytes, bool folder, const QString& group = QStringLiteral("Storage")) {
    // An empty relative path stands for the home folder itself and must not leave a slash at the
    // end.
    const QString path = relative.isEmpty() ? QDir::homePath() : QDir::homePath() + u'/' + relative;
    if (folder) {
        QDir().mkpath(path);
    } else {
        // Opening a file doesn't create its folders, so the parent is made first. A file that is
        // already there is cut to the one byte again.
        QDir().mkpath(path.left(path.lastIndexOf(u'/')));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write("x");
    }
    DiskEntry entry;
    entry.url = path;
    entry.name = Storage::lastPathComponent(path);
    entry.group = group;
    // The size is the scene's figure, not the one on disk: Archive.zip claims 4.2 GB and holds one
    // byte.
    entry.bytes = bytes;
    entry.isDirectory = folder;
    // Read only now that the item exists, so that a later check against the disk finds the same
    // identity.
    entry.identity = FileIdentity::read(path);
    return entry;
}

}  // namespace

void analyze(Workspace& workspace, bool map) {
    DiskReport report;
    report.entries = {
        item(QStringLiteral("Documents/Projects"), 18400 * MB, true),
        item(QStringLiteral("Documents/Photos 2024"), 9700 * MB, true),
        item(QStringLiteral("Documents/Archive.zip"), 4200 * MB, false),
        item(QStringLiteral("Documents/Thesis draft.pdf"), 1900 * MB, false),
        // Wider than its tile: the name ends in "…".
        item(QStringLiteral("Documents/Recordings of the spring design reviews"), 860 * MB, true),
        item(QStringLiteral("Documents/Invoices"), 120 * MB, true),
        item(QStringLiteral("Documents/.DS_Store"), 12288, false),
    };
    report.skipped = 2;
    workspace.folder.set(QDir::homePath() + QStringLiteral("/Documents"));
    workspace.analysis.set(report);
    workspace.showAnalysisMap.set(map);
    // The selection maps each path to its entry. The indexes mean Archive.zip and the folder with
    // the long name, so an entry inserted before them shifts the choice.
    workspace.analysisSelection.set(
        {{report.entries[2].url, report.entries[2]}, {report.entries[4].url, report.entries[4]}});

    DiskReport overview;
    overview.entries = {
        item(QString(), 182 * GB, true, QStringLiteral("Location")),
        item(QStringLiteral("Library"), 64 * GB, true, QStringLiteral("Location")),
        item(QStringLiteral(".cache/uv"), 3100 * MB, true, QStringLiteral("Insight")),
        item(QStringLiteral(".gradle"), 2400 * MB, true, QStringLiteral("Insight")),
    };
    // item() names an entry after the last part of its path, which would show ".cache/uv" as "uv";
    // the overview's titles replace those names, again by index.
    overview.entries[0].name = QStringLiteral("Home");
    overview.entries[1].name = QStringLiteral("User Library");
    overview.entries[2].name = QStringLiteral("uv Cache");
    overview.entries[3].name = QStringLiteral("Gradle");
    workspace.diskOverview.set(overview);
    workspace.navigate(Page::analyze);
}

void folderNote(Workspace& workspace) {
    const DiskEntry library = item(QStringLiteral("Library"), 64 * GB, true);
    DiskReport report;
    report.entries = {library};
    workspace.analysis.set(report);
    workspace.navigate(Page::analyze);
    // The sheet describes the same entry that the report holds, so both show one path and size.
    workspace.analysisNote.set(library);
}

void aiTools(Workspace& workspace) {
    DiskReport storage;
    storage.entries = {
        item(QStringLiteral(".ollama/models"), 14200 * MB, true, QStringLiteral("Ollama models")),
        item(QStringLiteral(".claude/projects"), 1300 * MB, true, QStringLiteral("Claude Code projects")),
        item(QStringLiteral(".codex/sessions"), 640 * MB, true, QStringLiteral("Codex sessions")),
        item(QStringLiteral(".cursor/projects"), 85 * MB, true, QStringLiteral("Cursor projects")),
    };
    workspace.aiReport.set(storage);

    DiskReport chats;
    chats.entries = {
        item(QStringLiteral(".claude/projects/web-shop/3f2a9c1e-7b4d-4e8a-9f10-2c3d4e5f6a7b.jsonl"), 48 * MB, false,
             QStringLiteral("Claude Code projects")),
        item(QStringLiteral(".codex/sessions/2025/03/rollout-2025-03-14T09-12-44.jsonl"), 21 * MB, false,
             QStringLiteral("Codex sessions")),
        item(QStringLiteral(".codex/archived_sessions/rollout-2025-01-02T17-40-03.jsonl"), 6 * MB, false,
             QStringLiteral("Codex archives")),
    };
    chats.skipped = 1;
    workspace.conversationReport.set(chats);
    // This selection holds paths alone, not entries; the one ticked is the Codex session file of
    // 21 MB.
    workspace.chatSelection.set({chats.entries[1].url});
    workspace.navigate(Page::ai);
}

void aiToolsEmpty(Workspace& workspace) {
    workspace.aiReport.set(DiskReport{});
    workspace.navigate(Page::ai);
}

}  // namespace AnalyzeScenes
