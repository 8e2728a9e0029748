#pragma once

#include "design/kestrin_panel.h"

#include <QString>

class QVBoxLayout;
class Workspace;

// The "Never clean" panel: the exclusion entries in ascending order, each
// with "Remove exclusion", and a plus button that opens the file panel for
// a new one. An empty list shows how entries get there.
class ExclusionPanel : public KestrinPanel {
    Q_OBJECT

public:
    static constexpr int margin = 15;
    static constexpr int spacing = 10;

    static QString emptyText();

    explicit ExclusionPanel(Workspace& workspace, QWidget* parent = nullptr);

private:
    void rebuild();

    Workspace& workspace_;
    QVBoxLayout* entries_;
};
