#pragma once

#include <QFont>
#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <vector>

namespace Kestrin {

// The families views name. Files are looked up by file name, text is set by
// family name, and the two differ.
namespace Family {
inline constexpr QLatin1String geist{"Geist"};
inline constexpr QLatin1String geistMono{"Geist Mono"};
inline constexpr QLatin1String silkscreen{"Silkscreen"};
}  // namespace Family

// One font file of the resource bundle: its name without the "ttf"
// extension, and the family its faces belong to.
struct FontFile {
    QString name;
    QString family;
};

// The files in the order they are registered: "Geist", "GeistMono" and
// "Silkscreen-Regular" first, then the further weights of the two Geist
// families (each static file holds one weight).
const std::vector<FontFile>& fontFiles();

// What one registration did, file by file (names without extension).
struct FontRegistration {
    QStringList registered;
    QStringList missing;  // no such file in the folder
    QStringList failed;   // present, but giving no face of its family
};

// Registers the font files found in `folder` for this process.
FontRegistration registerFontsFrom(const QString& folder);

// Registers the fonts of the resource bundle. Called once at start-up,
// after the application object exists and before any window is built. A
// missing or unusable file is skipped without a message.
void registerFonts();

// A font of the type scale. Sizes are pixel sizes: the design's points are
// device-independent pixels, and a point size would come out a third larger.
QFont font(QLatin1String family, int pixelSize, QFont::Weight weight = QFont::Normal);

}  // namespace Kestrin
