#include "design/kestrin_stage.h"

#include "design/kestrin_fonts.h"
#include "design/kestrin_stage_canvas.h"
#include "design/kestrin_text.h"
#include "design/kestrin_tokens.h"
#include "design/motion_preference.h"
#include "design/window_scheme.h"
#include "platform/clock.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace {

constexpr int kTitleSize = 44;
// A long title shrinks this far before it is cut after two lines.
constexpr double kTitleShrinkLimit = 0.6;
constexpr int kTitleLines = 2;
constexpr int kLineSize = 15;
constexpr int kLineGap = 4;
constexpr int kCopySpacing = 18;
constexpr int kActionsTopMargin = 6;
constexpr int kCopyMaximumWidth = 440;
constexpr double kCopyWidthShare = 0.42;
constexpr int kMinimumLeadingInset = 32;
constexpr double kLeadingInsetShare = 0.08;

// The flash of a sparkle on a blue cell: it briefly empties the cell to the
// page's own colour.
QColor flashColour(Kestrin::Scheme scheme) { return scheme == Kestrin::Scheme::dark ? Kestrin::ink() : Kestrin::paper(); }

}  // namespace

KestrinStage::KestrinStage(const QString& title, const QString& line, bool working, bool done, QWidget* actions,
                           QWidget* parent)
    : KestrinStage(title, line, working, done, actions, Options{}, parent) {}

KestrinStage::KestrinStage(const QString& title, const QString& line, bool working, bool done, QWidget* actions,
                           Options options, QWidget* parent)
    : KestrinHeroStage(parent),
      clock_(options.clock ? std::move(options.clock) : KestrinScene::Clock(platform::uptime)),
      random_(std::move(options.random)),
      reduceMotion_(options.reduceMotion),
      working_(working),
      done_(done),
      title_(new KestrinText(title, Kestrin::font(Kestrin::Family::silkscreen, kTitleSize), Kestrin::fixed(Qt::white))),
      line_(new KestrinText(line, Kestrin::font(Kestrin::Family::geist, kLineSize, QFont::Medium),
                            Kestrin::fixed(Kestrin::tint()))),
      actions_(actions),
      copy_(new QWidget(this)),
      canvas_(new KestrinStageCanvas(this)) {
    setObjectName(QStringLiteral("kestrinStage"));
    // The stage paints every pixel of its rectangle, the page's background
    // under its band included, so a frame repaints nothing behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (!reduceMotion_) Kestrin::MotionPreference::instance().start();

    title_->setObjectName(QStringLiteral("kestrinStageTitle"));
    title_->setWrapping(true);
    title_->setHeading(true);
    title_->setMaximumLines(kTitleLines);
    line_->setObjectName(QStringLiteral("kestrinStageLine"));
    line_->setWrapping(true);
    line_->setLineGap(kLineGap);

    auto* column = new QVBoxLayout(copy_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kCopySpacing);
    column->addWidget(title_);
    column->addWidget(line_);
    if (actions_) {
        auto* actionsFrame = new QWidget;
        auto* frameLayout = new QVBoxLayout(actionsFrame);
        frameLayout->setContentsMargins(0, kActionsTopMargin, 0, 0);
        frameLayout->addWidget(actions_, 0, Qt::AlignLeading);
        column->addWidget(actionsFrame);
    }
    // The cube is drawn in front of the copy.
    canvas_->raise();

    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(frameInterval);
    connect(&timer_, &QTimer::timeout, this, &KestrinStage::advanceFrame);
}

KestrinStage::~KestrinStage() = default;

const QString& KestrinStage::helpText() {
    static const QString text =
        QStringLiteral("Drag sideways on a layer to twist it, on the top to spin the cube, up or down to tilt it");
    return text;
}

void KestrinStage::setTitle(const QString& title) {
    title_->setText(title);
    layoutCopy();
}

void KestrinStage::setLine(const QString& line) {
    line_->setText(line);
    layoutCopy();
}

int KestrinStage::panelHeightInUse() const {
    return panelHeight() > 0 ? panelHeight() : std::max(0, height() - bandHeight);
}

KestrinStageGeometry KestrinStage::stageGeometry() const { return KestrinStageGeometry::of(width(), panelHeightInUse()); }

QSize KestrinStage::sizeHint() const { return {880, 300 + bandHeight}; }

void KestrinStage::ensureScene() {
    if (scene_) return;
    std::optional<bool> reduce = reduceMotion_ ? reduceMotion_ : Kestrin::MotionPreference::instance().reduceMotion();
    if (!reduce) {
        // A desktop slow to answer must not keep the cube away for long.
        const double now = clock_();
        if (!waitingSince_) waitingSince_ = now;
        if (now - *waitingSince_ < motionWait) return;
        reduce = false;
    }
    scene_ = std::make_unique<KestrinScene>(*reduce, clock_,
                                            random_ ? std::move(*random_) : KestrinRandom::fromSystem());
    random_.reset();
    const KestrinStageGeometry g = stageGeometry();
    scene_->layout(g.columns, 0, g.tipColumn);
    laidOutWidth_ = width();
    bandStale_ = true;
}

bool KestrinStage::onScreen() const {
    if (!isVisible()) return false;
    const QWindow* handle = window()->windowHandle();
    return handle && handle->isExposed() && !handle->windowStates().testFlag(Qt::WindowMinimized);
}

void KestrinStage::watchWindow() {
    QWindow* handle = window()->windowHandle();
    if (handle == watched_) return;
    if (watched_) watched_->removeEventFilter(this);
    disconnect(watchedState_);
    watched_ = handle;
    if (!handle) return;
    // Exposure has no signal of its own: the expose events tell.
    handle->installEventFilter(this);
    watchedState_ = connect(handle, &QWindow::windowStateChanged, this, &KestrinStage::followWindow);
}

bool KestrinStage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watched_ && event->type() == QEvent::Expose) followWindow();
    return KestrinHeroStage::eventFilter(watched, event);
}

void KestrinStage::followWindow() {
    if (!onScreen()) {
        timer_.stop();
        return;
    }
    if (timer_.isActive() && !frameOwed_) return;
    timer_.start();
    advanceFrame();
}

void KestrinStage::advanceFrame() {
    if (!onScreen()) {
        timer_.stop();
        return;
    }
    frameOwed_ = false;
    ensureScene();
    if (!scene_) return;
    frameTime_ = scene_->now();
    scene_->tick(frameTime_, working_, done_);
    placeCanvas();
    // The panel behind the copy never changes; of the band only the cells
    // whose sparkle rose, fell, began or ended, and the cube where it was
    // and is. Everything else on screen is already this frame's.
    std::vector<KestrinScene::Mix> before = std::exchange(mixes_, scene_->activeMixes(frameTime_));
    if (bandStale_) {
        update(QRect(0, panelHeightInUse(), width(), bandHeight));
        bandStale_ = false;
    } else {
        const QRegion cells = changedCells(before);
        if (!cells.isEmpty()) update(cells);
    }
    canvas_->show(scene_->pose(frameTime_));
}

QRegion KestrinStage::changedCells(const std::vector<KestrinScene::Mix>& before) const {
    const int columns = scene_->state().visibleColumns;
    const int top = panelHeightInUse();
    QRegion region;
    const auto add = [&](int number) {
        const QRect square = KestrinBand::cellRect(number, columns);
        // A point more on each side: at a fractional pixel ratio a cell's
        // edge pixels are shared with its neighbours.
        if (!square.isEmpty()) region += square.translated(0, top).adjusted(-1, -1, 1, 1);
    };
    std::unordered_map<int, double> ended;
    ended.reserve(before.size());
    for (const KestrinScene::Mix& mix : before) ended.emplace(mix.cell, mix.mix);
    for (const KestrinScene::Mix& mix : mixes_) {
        const auto was = ended.find(mix.cell);
        if (was == ended.end()) {
            add(mix.cell);
        } else {
            if (was->second != mix.mix) add(mix.cell);
            ended.erase(was);
        }
    }
    for (const auto& [cell, mix] : ended) add(cell);
    return region;
}

void KestrinStage::placeCanvas() {
    const KestrinStageGeometry g = stageGeometry();
    const double lift = scene_ ? scene_->offset(frameTime_) * g.scale : 0;
    canvas_->place(QRectF(g.cubeX, g.cubeY + lift, g.cubeWidth, g.side), g.scale);
}

void KestrinStage::showEvent(QShowEvent* event) {
    KestrinHeroStage::showEvent(event);
    layoutCopy();
    placeCanvas();
    watchWindow();
    // A window being shown is exposed only later: its first frame comes with
    // the exposure. Should it not come, the timer's first tick stops it.
    timer_.start();
    frameOwed_ = true;
    if (onScreen()) advanceFrame();
}

void KestrinStage::hideEvent(QHideEvent* event) {
    KestrinHeroStage::hideEvent(event);
    timer_.stop();
}

void KestrinStage::resizeEvent(QResizeEvent* event) {
    KestrinHeroStage::resizeEvent(event);
    // Only a new width re-lays the band: a redraw at the same width keeps
    // its sparkles.
    if (scene_ && width() != laidOutWidth_) {
        const KestrinStageGeometry g = stageGeometry();
        scene_->layout(g.columns, 0, g.tipColumn);
        laidOutWidth_ = width();
        // A new column count drops the sparkles, which were numbered by the old.
        mixes_ = scene_->activeMixes(frameTime_);
        bandStale_ = true;
    }
    layoutCopy();
    placeCanvas();
}

void KestrinStage::panelHeightChanged() {
    layoutCopy();
    placeCanvas();
}

void KestrinStage::fitTitle(int width) {
    // The largest size down to the limit at which the title takes two lines;
    // past the limit the second line is cut.
    const int smallest = static_cast<int>(std::ceil(kTitleSize * kTitleShrinkLimit));
    for (int size = kTitleSize; size >= smallest; --size) {
        title_->setFont(Kestrin::font(Kestrin::Family::silkscreen, size));
        const QFontMetrics metrics(title_->font());
        const int height =
            metrics.boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), Qt::TextWordWrap, title_->text()).height();
        if (height <= kTitleLines * metrics.lineSpacing()) return;
    }
}

void KestrinStage::layoutCopy() {
    const int panel = panelHeightInUse();
    // The buttons keep their width where the share of the stage is narrower.
    const int copyWidth = std::max(std::min(static_cast<int>(width() * kCopyWidthShare), kCopyMaximumWidth),
                                   copy_->minimumSizeHint().width());
    const int inset = std::max(static_cast<int>(width() * kLeadingInsetShare), kMinimumLeadingInset);
    fitTitle(copyWidth);
    copy_->layout()->activate();
    const int copyHeight = copy_->hasHeightForWidth() ? copy_->heightForWidth(copyWidth) : copy_->sizeHint().height();
    copy_->setGeometry(inset, std::max(0, (panel - copyHeight) / 2), copyWidth, copyHeight);
}

void KestrinStage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int panel = panelHeightInUse();
    painter.fillRect(QRect(0, 0, width(), panel), Kestrin::blue());
    // What the window fills its background with shows between the band's cells.
    painter.fillRect(QRect(0, panel, width(), height() - panel), palette().brush(QPalette::Window));
    paintBand(painter, panel);
}

void KestrinStage::paintBand(QPainter& painter, int top) {
    const int columns = scene_ ? scene_->state().visibleColumns : stageGeometry().columns;
    const int first = scene_ ? scene_->state().firstColumn : 0;
    band_.paint(painter, top, columns, first, mixes_, flashColour(Kestrin::schemeOf(this)));
}
