#pragma once

#include "services/storage.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class Workspace;

// Small views and helpers that several pages share; the pages only pass
// their texts. Every builder returns a new widget without a parent.
namespace PageBlocks {

// A settings-style row: the title over its detail (wrapped onto as many
// lines as it needs), and the caller's `actions` at the right, centred on
// the row; a 1-point line along its top. The icon is accepted and not drawn.
QWidget* card(const QString& title, const QString& detail, const QString& icon, QWidget* actions);

// The 260 x 32 search field of the software pages, bound to the
// workspace's `search` text.
QWidget* searchField(Workspace& workspace, const QString& prompt);

// The panel a page shows when it has nothing to list.
QWidget* empty(const QString& title, const QString& detail, const QString& icon);

// The note under a measurement that stopped short or skipped items: up to
// two lines; hidden when there is nothing to say.
QWidget* reportNote(const DiskReport& report, const QString& ignoredLabel);
QStringList reportNoteLines(const DiskReport& report, const QString& ignoredLabel);

// The row of a measured entry: its symbol, name, second line and size (an
// EntryLabel, which a reused row points at another entry).
QWidget* entryLabel(const DiskEntry& entry);

// The size text of an entry: "Unknown" for a partial zero, else the byte
// count with "+" when it is a lower bound.
QString sizeLabel(const DiskEntry& entry);

// Shows the item in the file manager, selected; a missing item shows
// nothing, and nothing is reported back. The file manager is given the
// item's URI made from its bytes, so a name that is not UTF-8 is found.
void reveal(const QString& path);

// Opens `folder` in the file manager, its URI made from its bytes. False
// when no file manager could be started.
bool openFolder(const QString& folder);

}  // namespace PageBlocks

namespace PageBlocksTesting {

// Replaces the file manager for the reveal action; empty restores it.
void setRevealer(std::function<void(const QString& path)> revealer);

}  // namespace PageBlocksTesting
