#pragma once

#include "design/kestrin_band.h"
#include "design/kestrin_hero_stage.h"
#include "design/kestrin_random.h"
#include "design/kestrin_scene.h"
#include "design/kestrin_stage_geometry.h"

#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

class KestrinStageCanvas;
class KestrinText;
class QPainter;
class QWindow;

// The animated header of the pages led by a hero: a blue panel with the
// page's title, line and buttons on the left and the pixel cube on the
// right, standing on a band of blue cells that hangs below the panel and
// dissolves into the page. The cube scatters and sways while the page works
// and assembles and lands when its work is done; the user can grab it.
//
// The stage's rectangle holds the panel (its top panelHeight() points; the
// widget's height less the band when no panel height was set) and below it
// the band, since nothing may draw outside its own widget. Frames run from a
// timer at 25 a second, and only while the stage is on screen:
// shown, in a window that is exposed and not minimised. A window unmapped or
// minimised gives its widgets no hide event, so the stage follows the
// window's own exposure and state; when the window comes back the cube
// carries on where its clock has got to.
class KestrinStage : public KestrinHeroStage {
    Q_OBJECT

public:
    static constexpr int bandHeight = KestrinBand::height;
    static constexpr int cell = KestrinBand::cell;
    // Milliseconds between frames: 25 a second, within the 30 the animation
    // allows; the motion follows the clock, not the count of frames.
    static constexpr int frameInterval = 40;
    // How long a first shown stage waits for the desktop's reduce-motion
    // answer before it moves anyway.
    static constexpr double motionWait = 1.0;

    struct Options {
        KestrinScene::Clock clock;            // the monotonic clock when empty
        std::optional<KestrinRandom> random;  // seeded from the system when none
        std::optional<bool> reduceMotion;     // the desktop's setting when none
    };

    KestrinStage(const QString& title, const QString& line, bool working, bool done, QWidget* actions,
                 QWidget* parent = nullptr);
    KestrinStage(const QString& title, const QString& line, bool working, bool done, QWidget* actions,
                 Options options, QWidget* parent = nullptr);
    ~KestrinStage() override;

    void setTitle(const QString& title) override;
    void setLine(const QString& line) override;
    void setWorking(bool working) override { working_ = working; }
    void setDone(bool done) override { done_ = done; }
    bool working() const { return working_; }
    bool done() const { return done_; }

    // The animation, made when the stage is first shown; none before.
    KestrinScene* scene() const { return scene_.get(); }

    // The panel's height in use and the layout that follows from it.
    int panelHeightInUse() const;
    KestrinStageGeometry stageGeometry() const;

    // The time of the frame on screen, on the scene's clock.
    double frameTime() const { return frameTime_; }

    // Whether the frame timer runs.
    bool ticking() const { return timer_.isActive(); }

    // Ticks the scene to its clock and redraws: one frame. The timer calls it;
    // tools that step a stage on a clock of their own call it directly. Off
    // screen it draws nothing and stops the timer.
    void advanceFrame();

    QSize sizeHint() const override;

    static const QString& helpText();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void panelHeightChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool onScreen() const;
    // Follows the exposure and state of the window the stage is shown in.
    void watchWindow();
    // Starts the frames when the stage has come on screen, stops them when
    // it has left.
    void followWindow();
    void ensureScene();
    void layoutCopy();
    void fitTitle(int width);
    void placeCanvas();
    void paintBand(QPainter& painter, int top);
    QRegion changedCells(const std::vector<KestrinScene::Mix>& before) const;

    KestrinScene::Clock clock_;
    std::optional<KestrinRandom> random_;
    std::optional<bool> reduceMotion_;
    std::optional<double> waitingSince_;
    std::unique_ptr<KestrinScene> scene_;
    int laidOutWidth_ = -1;
    double frameTime_ = 0;
    // The sparkles of the frame on screen, and whether the whole band must
    // be repainted with the next frame rather than only its changed cells.
    std::vector<KestrinScene::Mix> mixes_;
    bool bandStale_ = true;
    KestrinBand band_;
    bool working_;
    bool done_;
    QTimer timer_;
    // Shown, and no frame drawn since.
    bool frameOwed_ = false;
    QPointer<QWindow> watched_;
    QMetaObject::Connection watchedState_;

    KestrinText* title_;
    KestrinText* line_;
    QWidget* actions_;
    QWidget* copy_;
    KestrinStageCanvas* canvas_;
};
