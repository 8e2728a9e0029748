#pragma once

#include "clean/engine/clean_records.h"
#include "services/storage.h"
#include "services/storage_trash.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class Workspace;

// The actions of the Analyze and AI Tools pages on the window's state. One
// instance lives as a child of the Workspace from the time the window is
// built: the landings call `analyze` and `scanAI` before either page exists.
class AnalyzeActions : public QObject {
    Q_OBJECT

public:
    // The workspace's instance, made (and installed as `actions.analyze`
    // and `actions.scanAI`) on first use.
    static AnalyzeActions& of(Workspace& workspace);

    // Measures the children and the large files of `folder`; on success
    // shows it, on failure leaves the page as it was and says why.
    void analyze(const QString& folder);
    // Measures the overview locations; `refresh` skips the size cache.
    void loadOverview(bool refresh);
    // A map tile's action: a folder is analysed, anything else revealed.
    void showAnalysisEntry(const DiskEntry& entry);
    void toggleAnalysisSelection(const DiskEntry& entry);
    // Asks to move `entries` to the Trash, in this order; nothing for none.
    void confirmTrash(const QList<DiskEntry>& entries, Storage::TrashMode mode);

    // Measures the AI tools' storage.
    void scanAI();
    // "Scan chats": the old conversations at the age chosen now.
    void scanChats();
    // "Move to Trash" of the conversation list: the ticked files in report order.
    void trashChosenConversations();
    void toggleConversation(const QString& url);

    // The running applications the AI guard reads; empty restores the system's.
    static void setRunningApplications(std::function<QList<CleanActiveApp>()> running);

private:
    explicit AnalyzeActions(Workspace& workspace);
    void finishTrash(const QList<DiskEntry>& entries, Storage::TrashMode mode, const OperationResult& result);

    Workspace& workspace_;
};
