#pragma once

#include <QFileDialog>

// The two file-import panels of the window.
namespace FileImport {

// A panel for choosing one folder (a folder to analyse).
QFileDialog* folderPanel(QWidget* parent, const QString& start);

// A panel for choosing any one existing item, file or folder (a new
// exclusion). Double-clicking a folder enters it; choosing it with the
// panel's button takes the folder itself.
QFileDialog* itemPanel(QWidget* parent, const QString& start);

// The chosen item's path in standard form; empty when none was chosen.
QString chosenPath(const QFileDialog* panel);

// An absolute path in standard form: "." and ".." resolved, no doubled or
// trailing separator, symbolic links left as they are.
QString standardPath(const QString& path);

}  // namespace FileImport
