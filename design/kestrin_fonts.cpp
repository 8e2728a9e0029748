#include "design/kestrin_fonts.h"

#include "platform/resource_bundle.h"

#include <QFileInfo>
#include <QFontDatabase>

namespace Kestrin {

// The files come from the npm packages @expo-google-fonts/geist (0.4.2),
// @expo-google-fonts/geist-mono (0.4.3) and @expo-google-fonts/silkscreen
// (0.4.2), under the SIL Open Font Licence kept beside them in the bundle.
const std::vector<FontFile>& fontFiles() {
    static const std::vector<FontFile> files{
        {QStringLiteral("Geist"), Family::geist},
        {QStringLiteral("GeistMono"), Family::geistMono},
        {QStringLiteral("Silkscreen-Regular"), Family::silkscreen},
        {QStringLiteral("Geist-Medium"), Family::geist},
        {QStringLiteral("Geist-SemiBold"), Family::geist},
        {QStringLiteral("Geist-Bold"), Family::geist},
        {QStringLiteral("GeistMono-Medium"), Family::geistMono},
        {QStringLiteral("GeistMono-SemiBold"), Family::geistMono},
        {QStringLiteral("GeistMono-Bold"), Family::geistMono},
    };
    return files;
}

FontRegistration registerFontsFrom(const QString& folder) {
    FontRegistration result;
    for (const FontFile& file : fontFiles()) {
        const QString path = folder + u'/' + file.name + QStringLiteral(".ttf");
        if (!QFileInfo(path).isFile()) {
            result.missing.append(file.name);
            continue;
        }
        // A file that registers under another family name (a static weight
        // named "Geist Mono SemiBold" only) would leave views falling back.
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(file.family))
            result.failed.append(file.name);
        else
            result.registered.append(file.name);
    }
    return result;
}

void registerFonts() { registerFontsFrom(platform::resourceBundlePath()); }

QFont font(QLatin1String family, int pixelSize, QFont::Weight weight) {
    QFont result{QString(family)};
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    return result;
}

}  // namespace Kestrin
