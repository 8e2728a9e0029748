/*
 * Decides whether the desktop looks dark or light. GNOME names its preference outright; for KDE
 * the window background's brightness is judged, with the scheme's name as a fallback. The shared
 * desktop routine chooses which of the two is asked first and turns to the other when the first
 * parser returns none.
 */
#include "platform/desktop_scheme.h"

#include "platform/linux/desktop_settings.h"

#include <QFileInfo>

namespace platform {

namespace {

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
    // The weights add up to 1, so the result stays within 0-255. For "49,54,59" it is 14.651 +
    // 31.698 + 6.726 = 53.075, which parseKdeGlobals takes as dark.
    return 0.299 * channels[0] + 0.587 * channels[1] + 0.114 * channels[2];
}

}  // namespace

std::optional<DesktopScheme> parseGnomeColorScheme(const QByteArray& output) {
    const QByteArray value = output.trimmed();
    // The tools print strings in single quotes, so the quotes belong to the comparison.
    if (value == "'prefer-dark'") return DesktopScheme::dark;
    if (value == "'default'" || value == "'prefer-light'") return DesktopScheme::light;
    return std::nullopt;
}

std::optional<DesktopScheme> parseKdeGlobals(const QByteArray& contents) {
    std::optional<double> background;
    std::optional<QByteArray> schemeName;
    // Later entries override earlier ones. A malformed background resets the value to none, which
    // lets the scheme name decide.
    desktop::forEachKdeEntry(contents, [&](const QByteArray& group, const QByteArray& key, const QByteArray& value) {
        if (group == "Colors:Window" && key == "BackgroundNormal")
            background = luma(value);
        else if (group == "General" && key == "ColorScheme" && !value.isEmpty())
            schemeName = value;
    });
    if (background) return *background < 128.0 ? DesktopScheme::dark : DesktopScheme::light;
    if (schemeName) {
        return schemeName->toLower().contains("dark") ? DesktopScheme::dark : DesktopScheme::light;
    }
    return std::nullopt;
}

std::optional<DesktopScheme> readDesktopScheme() {
    return desktop::askRunningDesktopFirst(
        [] { return desktop::askGnomeInterface(QStringLiteral("color-scheme"), parseGnomeColorScheme); },
        parseKdeGlobals);
}

QStringList desktopSchemeSources() {
    const QString kde = desktop::kdeGlobalsPath();
    const QString dconf = desktop::dconfUserPath();
    return {kde, QFileInfo(kde).path(), dconf, QFileInfo(dconf).path()};
}

}  // namespace platform
