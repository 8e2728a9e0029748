#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace platform {

// The desktop's own choice between a light and a dark look.
enum class DesktopScheme { light, dark };

// Asks the desktop which look the user chose: GNOME's "color-scheme" (through
// gsettings, else dconf) and KDE's kdeglobals, the running desktop's first.
// None when no desktop setting answers. Runs outside programs and reads
// files: never call it on the GUI thread.
std::optional<DesktopScheme> readDesktopScheme();

// The output of `gsettings get org.gnome.desktop.interface color-scheme` or
// `dconf read /org/gnome/desktop/interface/color-scheme`: "'prefer-dark'" is
// dark, "'default'" and "'prefer-light'" are light, anything else is none.
std::optional<DesktopScheme> parseGnomeColorScheme(const QByteArray& output);

// The contents of KDE's kdeglobals: the window background of the colour
// scheme in use decides; without one, the scheme's name ("BreezeDark").
std::optional<DesktopScheme> parseKdeGlobals(const QByteArray& contents);

// The files whose change can change the answer, and the folders that hold
// them (the desktops replace these files rather than rewrite them).
QStringList desktopSchemeSources();

}  // namespace platform
