#pragma once

#include <QWidget>

// What the hero needs of the stage on top of it. The hero owns one stage
// and hands it the page's title, line, working and done flags and its
// action buttons.
//
// Geometry: the hero gives the stage a rectangle as wide as itself that
// reaches from the hero's top to the end of the clear band under the stage
// (panel height plus KestrinHero::clearBand). The stage's panel is the top
// `panelHeight()` points of it; the rest is the clear band, in which the
// stage may draw what hangs below its panel. A stage paints nothing it does
// not mean to show there, so the page shows through.
class KestrinHeroStage : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    virtual void setTitle(const QString& title) = 0;
    virtual void setLine(const QString& line) = 0;
    virtual void setWorking(bool working) = 0;
    virtual void setDone(bool done) = 0;

    int panelHeight() const { return panelHeight_; }
    void setPanelHeight(int height);

protected:
    virtual void panelHeightChanged() {}

private:
    int panelHeight_ = 0;
};

// The stage a hero shows. `actions` (may be null) becomes the stage's child.
KestrinHeroStage* makeHeroStage(const QString& title, const QString& line, bool working, bool done, QWidget* actions,
                                QWidget* parent);
