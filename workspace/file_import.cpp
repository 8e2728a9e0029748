#include "workspace/file_import.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Qt's panel in ExistingFile mode takes the folder the user points at as a
// place to go into, never as the choice; this one takes it as the choice.
class ItemPanel : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        const QStringList chosen = selectedFiles();
        if (chosen.size() == 1 && QFileInfo(chosen.first()).isDir()) {
            chosen_ = chosen.first();
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }

    QString chosenFolder() const { return chosen_; }

private:
    QString chosen_;
};

}  // namespace

namespace FileImport {

QFileDialog* folderPanel(QWidget* parent, const QString& start) {
    auto* panel = new QFileDialog(parent, QString(), start);
    panel->setObjectName(QStringLiteral("folderImport"));
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly, true);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    return panel;
}

QFileDialog* itemPanel(QWidget* parent, const QString& start) {
    auto* panel = new ItemPanel(parent, QString(), start);
    panel->setObjectName(QStringLiteral("itemImport"));
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    // The platform's own panel would not let a folder be the choice.
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    return panel;
}

QString chosenPath(const QFileDialog* panel) {
    QString path;
    if (const auto* itemPanel = dynamic_cast<const ItemPanel*>(panel);
        itemPanel && !itemPanel->chosenFolder().isEmpty())
        path = itemPanel->chosenFolder();
    else if (const QStringList chosen = panel->selectedFiles(); !chosen.isEmpty())
        path = chosen.first();
    if (path.isEmpty()) return {};
    return standardPath(QFileInfo(path).absoluteFilePath());
}

QString standardPath(const QString& path) { return QDir::cleanPath(path); }

}  // namespace FileImport
