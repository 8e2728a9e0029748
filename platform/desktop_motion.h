#pragma once

#include <QByteArray>

#include <optional>

namespace platform {

// Whether the user asked the desktop for less motion: GNOME's
// "enable-animations" switched off (through gsettings, else dconf), or KDE's
// animation speed set to instant in kdeglobals; the running desktop's answer
// first. None when no desktop setting answers. Runs outside programs and
// reads files: never call it on the GUI thread.
std::optional<bool> readDesktopReduceMotion();

// The output of `gsettings get org.gnome.desktop.interface enable-animations`
// or of the matching `dconf read`: "false" asks for less motion, "true" does
// not, anything else (dconf prints nothing for an unset key) is none.
std::optional<bool> parseGnomeEnableAnimations(const QByteArray& output);

// The contents of KDE's kdeglobals: AnimationDurationFactor of group [KDE]
// at 0 asks for less motion, above 0 does not; none without a usable value.
std::optional<bool> parseKdeAnimationFactor(const QByteArray& contents);

}  // namespace platform
