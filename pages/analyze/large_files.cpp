#include "pages/analyze/large_files.h"

#include "pages/analyze/analyze_actions.h"
#include "pages/analyze/row_widgets.h"
#include "platform/file_name.h"
#include "services/storage_trash.h"
#include "workspace/page_blocks.h"
#include "workspace/workspace_state.h"

#include <QHash>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace LargeFiles {

QString title(qsizetype count) { return QStringLiteral("Large files · ") + QString::number(count); }

QWidget* rows(Workspace& workspace, AnalyzeActions& actions) {
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("largeFileRows"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const bool busy = workspace.busy();
    QHash<QString, int> uses;
    for (const DiskEntry& entry : workspace.largeFiles()) ++uses[entry.name];
    for (const DiskEntry& entry : workspace.largeFiles()) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("largeFileRow"));
        // The name as written, so that none reads as another.
        const QString name = platform::visibleFileName(entry.name);
        row->setAccessibleName(name);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(13, 3, 13, 3);
        // Revealing reads nothing and changes nothing, so it stays on while busy.
        const QString url = entry.url;
        line->addWidget(
            RowWidgets::plainButton(name, PageBlocks::entryLabel(entry), [url] { PageBlocks::reveal(url); }), 1);
        if (!Storage::validate(entry, Storage::TrashMode::analysis)) {
            QPushButton* trash = RowWidgets::button(
                QStringLiteral("Move to Trash"),
                [&actions, entry] { actions.confirmTrash({entry}, Storage::TrashMode::analysis); }, true);
            trash->setEnabled(!busy);
            // Named with its file as the row shows it, and with the folder
            // under the name where another file of the list has that name.
            QString item = name;
            if (uses.value(entry.name) > 1) item += QStringLiteral(" · ") + platform::visibleFileName(entry.group);
            trash->setAccessibleName(QStringLiteral("Move to Trash ") + item);
            line->addWidget(trash);
        }
        layout->addWidget(row);
    }
    return column;
}

}  // namespace LargeFiles
