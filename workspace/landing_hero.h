#pragma once

#include "workspace/page.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class BusyIndicator;
class KestrinHero;
class KestrinText;
class QPushButton;
class Workspace;

// What a landing hero shows and what its one button starts.
struct LandingContent {
    struct Row {
        QString title;
        QString detail;
    };

    QString title;
    QString line;
    QString action;
    QString working;
    QList<Row> rows;
    std::function<void()> run;
};

// The landing of the Analyze, AI Tools and Optimize pages; none for the others.
std::optional<LandingContent> landingContent(Workspace& workspace, Page page);

// The welcome block a page shows before its first result: the animated
// stage with the title, the line and one action, which Return presses too,
// and a numbered list of what the page covers. While any job runs, the
// action gives way to a white working indicator and the working text.
class LandingHero : public QWidget {
    Q_OBJECT

public:
    LandingHero(Workspace& workspace, LandingContent content, QWidget* parent = nullptr);

    KestrinHero* hero() const { return hero_; }
    QPushButton* actionButton() const { return button_; }
    QWidget* workingRow() const { return working_; }

private:
    void refresh();

    Workspace& workspace_;
    LandingContent content_;
    KestrinHero* hero_;
    QPushButton* button_;
    QWidget* working_;
};
