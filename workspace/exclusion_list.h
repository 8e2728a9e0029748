#pragma once

#include "design/kestrin_panel.h"

#include <QString>

class ExclusionListModel;
class KestrinText;
class LazyRows;
class Workspace;

// The "Never clean" panel: the exclusion entries in ascending order, each
// with "Remove exclusion", and a plus button that opens the file panel for
// a new one. An empty list shows how entries get there. Only the rows in
// view exist, bound to the entries that scroll into view, so that a list of
// a hundred thousand entries costs what a screenful costs.
class ExclusionPanel : public KestrinPanel {
    Q_OBJECT

public:
    static constexpr int margin = 15;
    static constexpr int spacing = 10;

    static QString emptyText();

    explicit ExclusionPanel(Workspace& workspace, QWidget* parent = nullptr);

    ExclusionListModel* model() const { return model_; }
    LazyRows* rows() const { return rows_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeRow(qsizetype index);
    void bindRow(QWidget* row, qsizetype index);
    void refresh();

    Workspace& workspace_;
    ExclusionListModel* model_;
    KestrinText* empty_;
    LazyRows* rows_;
};
