#pragma once

#include <QList>
#include <QWidget>

class AnalyzeActions;
class LazyRows;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class Workspace;

// The AI Tools page: the storage of the local AI tools, the "Old sessions"
// card, and the old conversation files found by its last scan, whose rows
// exist only in view.
class AiToolsPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int rowHeight = 52;

    explicit AiToolsPage(Workspace& workspace, QWidget* parent = nullptr);

    QComboBox* agePicker() const { return age_; }
    LazyRows* conversations() const { return rows_; }

private:
    QWidget* storage();
    QWidget* sessionsCard();
    QWidget* results();
    void refreshStorage();
    void refreshControls();
    void refreshResults();
    void refreshRows();

    Workspace& workspace_;
    AnalyzeActions& actions_;
    QWidget* storage_ = nullptr;
    QComboBox* age_ = nullptr;
    QPushButton* scanChats_ = nullptr;
    QWidget* results_ = nullptr;
    QLabel* count_ = nullptr;
    QList<QPushButton*> selectionButtons_;
    QWidget* note_ = nullptr;
    LazyRows* rows_ = nullptr;
};
