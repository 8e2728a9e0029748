#include "platform/desktop_scheme.h"

#include "platform/home.h"
#include "platform/process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

namespace {

// A slow or hung settings daemon must not keep the look from settling.
constexpr double kToolTimeout = 2.0;

// kdeglobals is small; a larger file is not one KDE wrote.
constexpr qint64 kKdeGlobalsLimit = 1 << 20;

QString configHome() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (QDir::isAbsolutePath(xdg)) return xdg;
    return homePath() + QStringLiteral("/.config");
}

QString kdeGlobalsPath() { return configHome() + QStringLiteral("/kdeglobals"); }

QString dconfUserPath() { return configHome() + QStringLiteral("/dconf/user"); }

std::optional<DesktopScheme> askTool(const QString& program, const QStringList& arguments) {
    const ProcessResult result = runProcess({program, arguments, kToolTimeout, {}});
    if (result.launchError || result.status != 0) return std::nullopt;
    return parseGnomeColorScheme(result.output);
}

std::optional<DesktopScheme> readGnome() {
    if (auto answer = askTool(
            QStringLiteral("/usr/bin/gsettings"),
            {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme")}))
        return answer;
    return askTool(QStringLiteral("/usr/bin/dconf"),
                   {QStringLiteral("read"), QStringLiteral("/org/gnome/desktop/interface/color-scheme")});
}

std::optional<DesktopScheme> readKde() {
    QFile file(kdeGlobalsPath());
    if (!file.open(QIODevice::ReadOnly) || file.size() > kKdeGlobalsLimit) return std::nullopt;
    return parseKdeGlobals(file.read(kKdeGlobalsLimit));
}

bool runningKde() {
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    return desktops.contains(QStringLiteral("KDE"), Qt::CaseInsensitive);
}

// Rec. 601 luma of an "r,g,b" triple; none unless it is three numbers 0-255.
std::optional<double> luma(const QByteArray& triple) {
    const QList<QByteArray> parts = triple.split(',');
    if (parts.size() < 3) return std::nullopt;
    int channels[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        channels[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || channels[i] < 0 || channels[i] > 255) return std::nullopt;
    }
    return 0.299 * channels[0] + 0.587 * channels[1] + 0.114 * channels[2];
}

}  // namespace

std::optional<DesktopScheme> parseGnomeColorScheme(const QByteArray& output) {
    const QByteArray value = output.trimmed();
    if (value == "'prefer-dark'") return DesktopScheme::dark;
    if (value == "'default'" || value == "'prefer-light'") return DesktopScheme::light;
    return std::nullopt;
}

std::optional<DesktopScheme> parseKdeGlobals(const QByteArray& contents) {
    QByteArray group;
    std::optional<double> background;
    std::optional<QByteArray> schemeName;
    for (const QByteArray& rawLine : contents.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';')) continue;
        if (line.startsWith('[')) {
            group = line.endsWith(']') ? line.mid(1, line.size() - 2) : QByteArray();
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0) continue;
        // Keys may carry a locale or a flag ("Name[de]", "ColorScheme[$e]").
        QByteArray key = line.left(equals).trimmed();
        if (const qsizetype bracket = key.indexOf('['); bracket > 0) key.truncate(bracket);
        const QByteArray value = line.mid(equals + 1).trimmed();
        if (group == "Colors:Window" && key == "BackgroundNormal")
            background = luma(value);
        else if (group == "General" && key == "ColorScheme" && !value.isEmpty())
            schemeName = value;
    }
    if (background) return *background < 128.0 ? DesktopScheme::dark : DesktopScheme::light;
    if (schemeName) {
        return schemeName->toLower().contains("dark") ? DesktopScheme::dark : DesktopScheme::light;
    }
    return std::nullopt;
}

std::optional<DesktopScheme> readDesktopScheme() {
    if (runningKde()) {
        if (auto answer = readKde()) return answer;
        return readGnome();
    }
    if (auto answer = readGnome()) return answer;
    return readKde();
}

QStringList desktopSchemeSources() {
    const QString kde = kdeGlobalsPath();
    const QString dconf = dconfUserPath();
    return {kde, QFileInfo(kde).path(), dconf, QFileInfo(dconf).path()};
}

}  // namespace platform
