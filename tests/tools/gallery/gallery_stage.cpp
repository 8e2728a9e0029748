/*
 * Renders the animated stage to a PNG without waiting in real time. renderStage puts a
 * KestrinStage in a window, replaces its clock and random source with fixed ones, steps it frame
 * by frame to the wanted moment, then grabs the window and prints the path.
 */
#include "tests/tools/gallery/gallery_stage.h"

#include "design/button_styles.h"
#include "design/kestrin_hero.h"
#include "design/kestrin_stage.h"
#include "design/window_scheme.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>

#include <cmath>
#include <cstdio>

namespace gallery {

namespace {

// The default window, 1200 by 772: its hero gives the stage half the height.
constexpr int kWidth = 1200;
constexpr int kWindowHeight = 772;

QWidget* actions() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* scan = new QPushButton(QStringLiteral("Scan your Mac"));
    KestrinActionStyle::apply(scan);
    layout->addWidget(scan);
    return row;
}

// A run that is both working and done gives "stage-working-done-", then the appearance in lower
// case and ".png". The seconds are not part of the name.
QString pictureName(const StageRun& run, Appearance appearance) {
    QString name = QStringLiteral("stage");
    if (run.working) name += QStringLiteral("-working");
    if (run.done) name += QStringLiteral("-done");
    return name + u'-' + rawValue(appearance).toLower() + QStringLiteral(".png");
}

}  // namespace

bool renderStage(const StageRun& run, Appearance appearance, const QString& folder) {
    double clock = 1000;
    KestrinStage::Options options;
    // Holds a reference to the local clock. The window is declared later and so is destroyed
    // first, together with the stage, its child.
    options.clock = [&clock] { return clock; };
    options.random = KestrinRandom::seeded(2024);
    options.reduceMotion = false;

    const int panel = KestrinHero::stageHeight(kWindowHeight);
    QWidget window;
    window.setAutoFillBackground(true);
    Kestrin::setWindowAppearance(&window, appearance);
    auto* stage = new KestrinStage(QStringLiteral("Clean"),
                                   QStringLiteral("Find caches, logs and leftovers, review them, and remove what you choose."),
                                   run.working, run.done, actions(), options, &window);
    stage->setPanelHeight(panel);
    stage->setGeometry(0, 0, kWidth, panel + KestrinHero::clearBand);
    window.resize(kWidth, panel + KestrinHero::clearBand);
    window.show();
    QApplication::processEvents();

    // Thirty steps a second: 2.5 seconds make 75 frames and move the clock from 1000 to about
    // 1002.5. Rounding keeps a product just under a whole number from losing a frame.
    const auto frames = static_cast<long>(std::lround(run.seconds * 30));
    for (long n = 0; n < frames; ++n) {
        clock += 1.0 / 30;
        stage->advanceFrame();
    }

    const QString path = QDir(folder).filePath(pictureName(run, appearance));
    if (!window.grab().save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace gallery
