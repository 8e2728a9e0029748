#pragma once

#include "services/storage.h"

#include <QList>
#include <QString>

// The local storage of AI coding tools and model runners, and their old
// conversation files.
namespace Storage {

// A folder relative to the home folder and the label its entry carries.
struct LabelledFolder {
    QString folder;
    QString label;
};

// The seven AI-tool folders, in order.
const QList<LabelledFolder>& aiFolders();

// The conversation roots, in order: Codex sessions and archives, Claude
// Code projects.
const QList<LabelledFolder>& conversations();

// Sizes the AI-tool folders that exist under one budget of 160000 items and
// 12 s; the folders after the budget runs out are left out. skipped is 0.
DiskReport aiData();

// The same, spending `budget` in place of the usual one.
DiskReport aiData(Budget budget);

// The conversation files under the conversation roots whose modification
// date lies more than `days` days in the past, under one budget of 160000
// items and 12 s; skipped counts the folders that could not be read.
DiskReport archivedConversations(int days);

// The same, spending `budget` in place of the usual one.
DiskReport archivedConversations(int days, Budget budget);

// Whether a path names a conversation file of a known tool: a "rollout-"
// .jsonl file in the Codex session folders, or a .jsonl file named by a
// UUID under the Claude Code projects, outside "subagents" folders. Looks
// at the path only.
bool isConversationFile(const QString& path);

}  // namespace Storage
