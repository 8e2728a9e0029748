#pragma once

#include "clean/engine/clean_records.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>

class KestrinEyebrow;
class KestrinHero;
class KestrinIndexRow;
class LinkButton;
class QPushButton;
class Workspace;

// The Clean page before and between reviews: the hero with the scan
// controls, and below it what a scan checks, which becomes what it found
// once a report exists. It follows the workspace's Clean state by itself.
class CleanLandingPage : public QWidget {
    Q_OBJECT

public:
    explicit CleanLandingPage(Workspace& workspace, QWidget* parent = nullptr);

    // "Review " and this size: the selected candidates that the exclusions
    // leave, one lying inside another counted once.
    static QString reviewTitle(const QList<CleanCandidate>& visible, const QSet<QString>& selected);
    // A group's row value: every candidate of the group that the exclusions
    // leave, selected or not.
    static QString groupValue(const QList<CleanCandidate>& visible, CleanGroup group);

    KestrinHero* hero() const { return hero_; }
    QPushButton* scanButton() const { return scan_; }
    QPushButton* reviewButton() const { return review_; }
    QPushButton* scanAgainButton() const { return scanAgain_; }
    QPushButton* cancelButton() const { return cancel_; }
    QWidget* scanningRow() const { return scanning_; }
    KestrinIndexRow* groupRow(CleanGroup group) const;

private:
    void refresh();
    void pressDefault();

    Workspace& workspace_;
    KestrinHero* hero_;
    QWidget* scanning_;
    QPushButton* cancel_;
    QPushButton* review_;
    QPushButton* scanAgain_;
    QPushButton* scan_;
    KestrinEyebrow* checkedEyebrow_;
    KestrinEyebrow* foundEyebrow_;
    QList<KestrinIndexRow*> rows_;
    LinkButton* aiLink_;
};
