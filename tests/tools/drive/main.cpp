// velmoret-drive [--sysroot DIR] STEP...
//
// Starts the application as its main does, offscreen on a 1600 x 1000
// screen unless QT_QPA_PLATFORM says otherwise, on the environment's HOME and
// XDG folders, and runs the steps in order, as a user would: page NAME,
// click TEXT, click-in SCOPE TEXT, type TEXT, key NAME, wait-idle [S], answer
// TEXT, shot FILE, dump, clipboard, wait-sample N, panel, menu-in SCOPE ITEM,
// choose LABEL ITEM, wait-text TEXT [S], wait-file PATH [S]. Exit 0 when every step succeeded,
// else 2 with the failed step on standard error. Its steps can delete files,
// so it refuses a HOME or XDG folder outside the temporary folder.
//
// VELMORET_DRIVE_GUARDED_REMOVAL_DELAY_MS=N holds every removal made under
// the settings lock's guard for N ms between its last look and the unlink,
// as a process preempted there would be, for checks of many windows at
// once. Only this tool reads it; the app has no such setting.

#include "app/app_views.h"
#include "app/velmoret_app.h"
#include "platform/file_name.h"
#include "platform/lock_file.h"
#include "platform/system_root.h"
#include "tests/tools/drive/session.h"
#include "workspace/workspace_window.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

namespace {

int usage(const char* message) {
    std::fprintf(stderr, "velmoret-drive: %s\nusage: velmoret-drive [--sysroot DIR] STEP...\n", message);
    return 2;
}

// The path with links resolved as far as it exists.
QString resolved(const QString& path) {
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    return platform::resolvedFileName(absolute).value_or(absolute);
}

// Why the environment is refused: a HOME or a set XDG folder that does not
// lie inside the temporary folder.
std::optional<QString> refusal() {
    const QString temp = resolved(QDir::tempPath());
    const auto inside = [&temp](const QString& path) {
        return resolved(path).startsWith(temp + u'/') && temp != QLatin1String("/");
    };
    const QString home = platform::environmentPath("HOME");
    if (home.isEmpty()) return QStringLiteral("HOME is not set");
    if (!inside(home))
        return QStringLiteral("HOME (%1) lies outside the temporary folder (%2); the steps can delete files")
            .arg(home, temp);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString value = platform::environmentPath(name);
        if (!value.isEmpty() && !inside(value))
            return QStringLiteral("%1 (%2) lies outside the temporary folder (%3); the steps can delete files")
                .arg(QLatin1String(name), value, temp);
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    // The steps as given, before Qt reads its own options out of argv.
    QStringList steps;
    // Decoded as file names are, so that a step can name any file.
    for (int i = 1; i < argc; ++i) steps.append(platform::fileNameText(argv[i]));
    std::optional<QString> systemRoot;
    if (!steps.isEmpty() && steps.first() == QLatin1String("--sysroot")) {
        steps.removeFirst();
        if (steps.isEmpty() || steps.first().isEmpty()) return usage("--sysroot needs a folder");
        systemRoot = QDir::cleanPath(QDir::current().absoluteFilePath(steps.takeFirst()));
    }
    if (steps.isEmpty()) return usage("no steps");
    if (const auto reason = refusal()) {
        std::fprintf(stderr, "velmoret-drive: %s\n", qPrintable(*reason));
        return 2;
    }

    // Offscreen on a screen of 1600 x 1000, as a desktop has: the platform's
    // own 800 x 600 would hold only the smallest window.
    QTemporaryDir screens;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        const QString config = screens.filePath(QStringLiteral("screen.json"));
        QFile file(config);
        if (!screens.isValid() || !file.open(QIODevice::WriteOnly) ||
            file.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1600, "height": 1000,)"
                       R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
            return usage("cannot write the offscreen screen's settings");
        file.close();
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen:configfile=") + QFile::encodeName(config));
    }
    if (const int delay = qEnvironmentVariableIntValue("VELMORET_DRIVE_GUARDED_REMOVAL_DELAY_MS"); delay > 0)
        platform::LockFileTesting::setBeforeGuardedRemoval(
            [delay] { std::this_thread::sleep_for(std::chrono::milliseconds(delay)); });
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmoret"));
    QApplication::setApplicationVersion(appVersion());
    if (systemRoot) platform::testing::setSystemRoot(*systemRoot);

    int code = 2;
    {
        VelmoretApp::Options options = appViews();
        // A message box would hold a run that has no one to close it: what
        // the quit tells is printed as a line of its own.
        options.tellUnsavedAtQuit = [](const QString& text) {
            const QJsonObject line{{QStringLiteral("quitNotice"), text}};
            std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
            std::fflush(stdout);
        };
        VelmoretApp velmoret(std::move(options));
        velmoret.start();
        WorkspaceWindow* window = velmoret.window();
        if (!QTest::qWaitForWindowExposed(window)) {
            std::fprintf(stderr, "velmoret-drive: the window never showed\n");
            return 2;
        }
        window->activateWindow();
        // Keys reach window shortcuts only in the active window.
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(window);

        drive::Session session(velmoret, steps);
        QTimer::singleShot(0, &velmoret, [&] {
            code = session.run();
            QCoreApplication::exit(code);
        });
        QApplication::exec();
    }
    return code;
}
