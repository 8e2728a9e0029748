/*
 * Tells installers from other files by extension or, for a zip archive, by the names of its
 * entries. The installer probe tries isInstallerExtension first and calls zipHoldsInstaller only
 * for "zip", so an outside command runs for those files alone. zipHoldsInstaller fetches the
 * listing and leaves the verdict to listingHoldsInstaller, which works on text and touches no
 * file.
 */
#include "clean/engine/installer_files.h"

#include "services/system_command.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace CleanScanner {

namespace {

constexpr int kListedEntries = 50;
constexpr double kListingTimeout = 2.0;

// The first path component of an archive entry name; a name made only of
// slashes is taken whole.
QString firstComponent(const QString& entryName) {
    // Skipping empty parts makes "/Tool.app/Contents" give "Tool.app" rather than an empty first
    // piece.
    const QStringList pieces = entryName.split(u'/', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? entryName : pieces.first();
}

}  // namespace

bool isInstallerExtension(const QString& extension) {
    // Then the package formats of Linux, which stand beside them there.
    static const std::array<QString, 11> extensions{
        QStringLiteral("dmg"),      QStringLiteral("pkg"),     QStringLiteral("mpkg"),    QStringLiteral("xip"),
        QStringLiteral("iso"),      QStringLiteral("deb"),     QStringLiteral("rpm"),     QStringLiteral("appimage"),
        QStringLiteral("flatpak"),  QStringLiteral("flatpakref"), QStringLiteral("snap")};
    const QString lowered = extension.toLower();
    for (const QString& known : extensions) {
        if (lowered == known) return true;
    }
    return false;
}

bool listingHoldsInstaller(const QString& entryNames) {
    static const std::array<QString, 5> installerNames{QStringLiteral(".app"), QStringLiteral(".pkg"),
                                                       QStringLiteral(".dmg"), QStringLiteral(".xip"),
                                                       QStringLiteral(".mpkg")};
    const QStringList lines = entryNames.split(u'\n', Qt::SkipEmptyParts);
    // The smaller of the two counts keeps the index inside a short listing; an empty one gives 0
    // and the answer false.
    const qsizetype looked = std::min<qsizetype>(lines.size(), kListedEntries);
    for (qsizetype i = 0; i < looked; ++i) {
        // "Tool.app/Contents/Info.plist" becomes "tool.app" and matches, while "docs/Tool.dmg"
        // becomes "docs" and does not.
        const QString top = firstComponent(lines[i]).toLower();
        for (const QString& name : installerNames) {
            if (top.endsWith(name)) return true;
        }
    }
    return false;
}

bool zipHoldsInstaller(const QString& archive) {
    const SystemCommand::Output listing =
        SystemCommand::run(QStringLiteral("/usr/bin/zipinfo"), {QStringLiteral("-1"), archive}, kListingTimeout);
    if (listing.status != 0) return false;
    return listingHoldsInstaller(listing.text);
}

}  // namespace CleanScanner
