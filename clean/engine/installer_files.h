#pragma once

// How the installer probe tells an installer file from any other file.

#include <QString>

namespace CleanScanner {

// Whether a file with this extension (any case) is a disk image or an
// installer package: "dmg", "pkg", "mpkg", "xip" or "iso", or one of the
// Linux package formats "deb", "rpm", "appimage", "flatpak", "flatpakref"
// and "snap".
bool isInstallerExtension(const QString& extension);

// Whether a zip archive's entry names, one a line as "zipinfo -1" prints
// them, show an application, installer package or disk image at the top of
// the archive. Only the first 50 names are looked at.
bool listingHoldsInstaller(const QString& entryNames);

// Whether the zip archive at `archive` holds an application, installer
// package or disk image at its top level, judged on its first 50 entries.
// An archive that cannot be listed within two seconds holds none.
bool zipHoldsInstaller(const QString& archive);

}  // namespace CleanScanner
