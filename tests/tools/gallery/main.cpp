// velmoret-gallery --out DIR
// velmoret-gallery --out DIR --stage [--working] [--done] [--seconds S]
//
// Renders every control of the design system, in every state, in the light
// and the dark scheme, to DIR/NAME-light.png and DIR/NAME-dark.png. With
// --stage it runs the animated stage instead for S seconds of simulated time
// (4 by default), working or done as asked, and saves its last frame. It
// draws offscreen; the pictures are how the design is looked at and reviewed.

#include "design/appearance.h"
#include "design/kestrin_fonts.h"
#include "design/kestrin_style.h"
#include "design/window_scheme.h"
#include "tests/tools/gallery/gallery_scenes.h"
#include "tests/tools/gallery/gallery_stage.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {

bool render(const gallery::Scene& scene, Appearance appearance, const QString& folder) {
    QWidget window;
    window.setAutoFillBackground(true);
    Kestrin::setWindowAppearance(&window, appearance);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scene.build());
    if (scene.size.isValid()) {
        window.resize(scene.size);
    } else {
        // Sized by hand: adjustSize() would clip a tall scene to the small
        // offscreen screen and squeeze rows below the height they need.
        const QSize hint = window.sizeHint();
        const int height = window.hasHeightForWidth() ? window.heightForWidth(hint.width()) : hint.height();
        window.resize(hint.width(), std::max(height, hint.height()));
    }
    window.show();
    QApplication::processEvents();

    const QString name = scene.name + u'-' + rawValue(appearance).toLower() + QStringLiteral(".png");
    const QString path = QDir(folder).filePath(name);
    if (!window.grab().save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders the Kestrin controls to PNG files."));
    parser.addHelpOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The folder to write the PNG files to."),
                                 QStringLiteral("DIR"));
    parser.addOption(out);
    const QCommandLineOption stage(QStringLiteral("stage"), QStringLiteral("Run the animated stage and save its frame."));
    const QCommandLineOption working(QStringLiteral("working"), QStringLiteral("The stage's page is working."));
    const QCommandLineOption done(QStringLiteral("done"), QStringLiteral("The stage's page has its result."));
    const QCommandLineOption seconds(QStringLiteral("seconds"),
                                     QStringLiteral("Seconds of simulated time to run the stage for."),
                                     QStringLiteral("S"), QStringLiteral("4"));
    parser.addOptions({stage, working, done, seconds});
    parser.process(app);
    bool secondsValid = false;
    const double stageSeconds = parser.value(seconds).toDouble(&secondsValid);
    if (!parser.isSet(out) || !secondsValid || !(stageSeconds >= 0) || stageSeconds > 3600) {
        std::fprintf(stderr,
                     "usage: velmoret-gallery --out DIR [--stage [--working] [--done] [--seconds S]]\n");
        return 2;
    }
    const QString folder = parser.value(out);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }

    Kestrin::registerFonts();
    Kestrin::installStyle();

    bool ok = true;
    if (parser.isSet(stage)) {
        const gallery::StageRun run{parser.isSet(working), parser.isSet(done), stageSeconds};
        for (const Appearance appearance : {Appearance::light, Appearance::dark})
            ok = gallery::renderStage(run, appearance, folder) && ok;
        return ok ? 0 : 1;
    }
    for (const gallery::Scene& scene : gallery::scenes()) {
        for (const Appearance appearance : {Appearance::light, Appearance::dark})
            ok = render(scene, appearance, folder) && ok;
    }
    return ok ? 0 : 1;
}
