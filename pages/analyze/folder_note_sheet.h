#pragma once

#include <QWidget>

class Workspace;

// The "About This Folder" sheet of the entry in `analysisNote`: its name,
// its display path (selectable), the folder's note, and "Done", the
// default button, which closes it.
class FolderNoteSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 480;
    static constexpr int padding = 22;
    static constexpr int spacing = 12;

    explicit FolderNoteSheet(Workspace& workspace, QWidget* parent = nullptr);
};
