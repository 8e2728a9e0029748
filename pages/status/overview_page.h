#pragma once

#include "workspace/page.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

class FittingText;
class KestrinText;
class QProgressBar;
class Workspace;

// The Overview page: the free and used space of the home folder's volume,
// three links to the pages where most work starts, and four live readings.
// It follows the monitor's samples and keeps no state of its own.
class OverviewPage : public QWidget {
    Q_OBJECT

public:
    explicit OverviewPage(Workspace& workspace, QWidget* parent = nullptr);

    // A whole-row button over a numbered line that opens `page`; its
    // accessible name is the page's title.
    QAbstractButton* quickLink(Page page, int index, const QString& detail);

    // The row of the four metric panels, each an equal share of the width.
    QWidget* liveMetrics();

    // One metric panel; its value is named "metric.<title>".
    QWidget* metric(const QString& title, const QString& icon, const QString& value);

    void redraw();

private:
    QWidget* volumePanel();
    QWidget* startHere();

    Workspace& workspace_;
    KestrinText* free_ = nullptr;
    QProgressBar* usage_ = nullptr;
    QWidget* usageLine_ = nullptr;
    KestrinText* used_ = nullptr;
    KestrinText* total_ = nullptr;
    FittingText* cpu_ = nullptr;
    FittingText* memory_ = nullptr;
    FittingText* down_ = nullptr;
    FittingText* up_ = nullptr;
};
