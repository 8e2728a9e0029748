#pragma once

#include "design/kestrin_hero_stage.h"

class KestrinText;

// A still stage: the blue panel with the title, the line and the actions
// where the animated stage sets them, and nothing in the clear band. The
// working and done flags are kept but change nothing that is drawn.
class KestrinStagePlaceholder : public KestrinHeroStage {
    Q_OBJECT

public:
    KestrinStagePlaceholder(const QString& title, const QString& line, bool working, bool done, QWidget* actions,
                            QWidget* parent = nullptr);

    void setTitle(const QString& title) override;
    void setLine(const QString& line) override;
    void setWorking(bool working) override { working_ = working; }
    void setDone(bool done) override { done_ = done; }

    bool working() const { return working_; }
    bool done() const { return done_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void panelHeightChanged() override { layoutCopy(); }

private:
    void layoutCopy();
    void fitTitle(int width);

    KestrinText* title_;
    KestrinText* line_;
    QWidget* actions_;
    QWidget* copy_;
    bool working_;
    bool done_;
};
