#pragma once

#include <QString>

class AnalyzeActions;
class QWidget;
class Workspace;

// The "Large files · n" block of the Analyze page: collapsed at first, one
// row per file that reveals it, with "Move to Trash" where the file may go.
namespace LargeFiles {

// The rows of the workspace's large files, their states taken now.
QWidget* rows(Workspace& workspace, AnalyzeActions& actions);

// The block's title for `count` files.
QString title(qsizetype count);

}  // namespace LargeFiles
