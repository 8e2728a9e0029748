#pragma once

#include "services/storage.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <cstdint>

class AnalyzeActions;
class AnalysisRow;
class Disclosure;
class DiskMap;
class LazyRows;
class QAbstractButton;
class QLabel;
class QPushButton;
class QVBoxLayout;
class Workspace;

// The Analyze page: the toolbar over the analysed folder, the overview
// panel, the selection bar, the report's note, the large files, and the
// folder's children as a treemap over a list whose rows exist only in view
// and are reused as it scrolls.
class AnalyzePage : public QWidget {
    Q_OBJECT

public:
    static constexpr int rowHeight = 52;
    static constexpr int mapHeight = 265;
    static const QList<std::uint32_t>& mapColors();

    explicit AnalyzePage(Workspace& workspace, QWidget* parent = nullptr);

    DiskMap* map() const { return map_; }
    LazyRows* list() const { return rows_; }
    Disclosure* largeFiles() const { return disclosure_; }

private:
    QWidget* toolbar();
    QWidget* selectionBar();
    void refreshToolbar();
    void refreshOverview();
    void refreshSelectionBar();
    void showSelectionBar(bool shown);
    void refreshAnalysis();
    void refreshLargeFiles();
    // Takes every row's state afresh: validation, selection and busy.
    void refreshRows();
    QWidget* makeRow(qsizetype index);
    // Points a kept row at the entry at `index`.
    void bindRow(QWidget* row, qsizetype index);

    Workspace& workspace_;
    AnalyzeActions& actions_;
    QVBoxLayout* column_ = nullptr;
    QAbstractButton* parentButton_ = nullptr;
    QLabel* path_ = nullptr;
    QAbstractButton* mapChoice_ = nullptr;
    QAbstractButton* listChoice_ = nullptr;
    QPushButton* overviewButton_ = nullptr;
    QPushButton* scanButton_ = nullptr;
    QWidget* overview_ = nullptr;
    QWidget* selection_ = nullptr;
    QLabel* selectionText_ = nullptr;
    QList<QPushButton*> selectionButtons_;
    QWidget* note_ = nullptr;
    QWidget* largeFiles_ = nullptr;
    Disclosure* disclosure_ = nullptr;
    QWidget* empty_ = nullptr;
    DiskMap* map_ = nullptr;
    QWidget* listPanel_ = nullptr;
    LazyRows* rows_ = nullptr;
};
