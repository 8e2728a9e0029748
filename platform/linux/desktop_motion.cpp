/*
 * Tells whether the desktop asks for reduced motion, by handing a GNOME parser and a KDE parser to
 * the shared routine that picks which desktop to ask first.
 */
#include "platform/desktop_motion.h"

#include "platform/linux/desktop_settings.h"

namespace platform {

std::optional<bool> parseGnomeEnableAnimations(const QByteArray& output) {
    const QByteArray value = output.trimmed();
    // The setting says whether animations are on, so the answer is its opposite.
    if (value == "false") return true;
    if (value == "true") return false;
    return std::nullopt;
}

std::optional<bool> parseKdeAnimationFactor(const QByteArray& contents) {
    std::optional<bool> reduce;
    desktop::forEachKdeEntry(contents, [&](const QByteArray& group, const QByteArray& key, const QByteArray& value) {
        if (group != "KDE" || key != "AnimationDurationFactor") return;
        bool ok = false;
        // A factor of 0 gives true and 0.5 gives false, while -1 or "abc" gives none.
        const double factor = value.toDouble(&ok);
        // The last entry counts, as it does for KDE; a broken one answers nothing.
        reduce = ok && factor >= 0 ? std::optional<bool>(factor == 0) : std::nullopt;
    });
    return reduce;
}

std::optional<bool> readDesktopReduceMotion() {
    return desktop::askRunningDesktopFirst(
        [] { return desktop::askGnomeInterface(QStringLiteral("enable-animations"), parseGnomeEnableAnimations); },
        parseKdeAnimationFactor);
}

}  // namespace platform
