#pragma once

// Reading the desktop's own settings, shared by the readers of its look and
// of its motion. Runs outside programs and reads files: never on the GUI
// thread.

#include "platform/process.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace platform::desktop {

QString kdeGlobalsPath();
QString dconfUserPath();

// Whether the running desktop is KDE's, by XDG_CURRENT_DESKTOP.
bool runningKde();

// The contents of kdeglobals, or none when it is missing or too large to be
// one KDE wrote.
std::optional<QByteArray> readKdeGlobals();

// Every "key=value" entry of a kdeglobals text with its group. Keys come
// without their locale or flag suffix ("Name[de]", "ColorScheme[$e]").
void forEachKdeEntry(const QByteArray& contents,
                     const std::function<void(const QByteArray& group, const QByteArray& key,
                                              const QByteArray& value)>& visit);

// The output of a settings tool that ran and exited with status 0.
std::optional<QByteArray> runSettingsTool(const QString& program, const QStringList& arguments);

// A key of org.gnome.desktop.interface, asked of gsettings and, when its
// answer is not understood, of dconf.
template <typename Parse>
auto askGnomeInterface(const QString& key, Parse parse) -> decltype(parse(QByteArray())) {
    if (const auto output = runSettingsTool(QStringLiteral("/usr/bin/gsettings"),
                                            {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"), key})) {
        if (auto answer = parse(*output)) return answer;
    }
    if (const auto output = runSettingsTool(QStringLiteral("/usr/bin/dconf"),
                                            {QStringLiteral("read"), QStringLiteral("/org/gnome/desktop/interface/") + key})) {
        return parse(*output);
    }
    return std::nullopt;
}

// One reading of a desktop setting: KDE's answer first on KDE, GNOME's first
// elsewhere, the other one when the first says nothing.
template <typename ReadGnome, typename ReadKdeGlobals>
auto askRunningDesktopFirst(ReadGnome readGnome, ReadKdeGlobals parseKdeGlobals) -> decltype(readGnome()) {
    const auto readKde = [&]() -> decltype(readGnome()) {
        const auto contents = readKdeGlobals();
        if (!contents) return std::nullopt;
        return parseKdeGlobals(*contents);
    };
    if (runningKde()) {
        if (auto answer = readKde()) return answer;
        return readGnome();
    }
    if (auto answer = readGnome()) return answer;
    return readKde();
}

}  // namespace platform::desktop
