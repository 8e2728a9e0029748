#pragma once

#include <QWidget>

class KestrinHeroStage;
class QScrollArea;

// The landing layout of a page before its first result: the stage on top,
// exactly max(H x 0.5, 300) points high, a clear band of 140 points, and a
// vertical scroll area of details below, inset max(W x 0.08, 32) at the
// sides and 28 at the bottom. The stage lies in front of the parts below
// it, so what it draws into the clear band shows over them.
class KestrinHero : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumStageHeight = 300;
    static constexpr int clearBand = 140;
    static constexpr int minimumSideInset = 32;
    static constexpr int bottomInset = 28;

    // The hero takes `actions` (shown on the stage) and `details` (the
    // content of the scroll area) as its children; either may be null.
    KestrinHero(const QString& title, const QString& line, bool working, bool done, QWidget* actions, QWidget* details,
                QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setLine(const QString& line);
    void setWorking(bool working);
    void setDone(bool done);

    KestrinHeroStage* stage() const { return stage_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* details() const { return details_; }

    // The stage's panel height for a hero `heroHeight` high.
    static int stageHeight(int heroHeight);
    // The details' side inset for a hero `heroWidth` wide.
    static int sideInset(int heroWidth);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();

    QWidget* details_;
    // Made before the scroll area, so that the stage's buttons come first in
    // the Tab order, as they do on the page.
    KestrinHeroStage* stage_;
    QScrollArea* scroll_;
    QWidget* detailsFrame_;
};
