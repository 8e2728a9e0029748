/*
 * Checks that the bundled font files can be registered from a folder and that the type scale then
 * resolves to those faces. Expected names come from the design code's own file table, so the
 * registration tests follow a table that grows. The type scale test prepares the design first,
 * while the folder tests call the registration directly and read its three result lists.
 */
#include "design/kestrin_fonts.h"
#include "platform/resource_bundle.h"
#include "tests/design/design_test_support.h"
#include "tests/support/fixture_tree.h"

#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList allFileNames() {
    QStringList names;
    for (const Kestrin::FontFile& file : Kestrin::fontFiles()) names.append(file.name);
    return names;
}

TEST(KestrinFonts, TheThreeNamedFilesComeFirstInTheirOrder) {
    const QStringList names = allFileNames();
    // Stops here on a shorter table, so the slice below is known to hold three names.
    ASSERT_GE(names.size(), 3);
    EXPECT_EQ(names.mid(0, 3), (QStringList{QStringLiteral("Geist"), QStringLiteral("GeistMono"),
                                            QStringLiteral("Silkscreen-Regular")}));
}

TEST(KestrinFonts, EveryBundledFileRegistersUnderTheFamilyViewsName) {
    const Kestrin::FontRegistration result = Kestrin::registerFontsFrom(platform::resourceBundlePath());
    // Compares order as well as content: the files must be registered in table order.
    EXPECT_EQ(result.registered, allFileNames());
    EXPECT_TRUE(result.missing.isEmpty()) << qPrintable(result.missing.join(u' '));
    EXPECT_TRUE(result.failed.isEmpty()) << qPrintable(result.failed.join(u' '));
}

TEST(KestrinFonts, TheTypeScaleResolvesToTheBundledFaces) {
    designtest::prepareDesign();
    struct Case {
        QLatin1String family;
        int size;
        QFont::Weight weight;
        // The style name stored in the face, which can differ from Qt's word for the weight:
        // QFont::DemiBold is expected to match the style called SemiBold.
        const char* style;
    };
    const Case cases[] = {
        {Kestrin::Family::geistMono, 11, QFont::DemiBold, "SemiBold"},
        {Kestrin::Family::geistMono, 12, QFont::Medium, "Medium"},
        {Kestrin::Family::geistMono, 13, QFont::DemiBold, "SemiBold"},
        {Kestrin::Family::geist, 12, QFont::Normal, "Regular"},
        {Kestrin::Family::geist, 14, QFont::DemiBold, "SemiBold"},
        {Kestrin::Family::geist, 15, QFont::Medium, "Medium"},
        {Kestrin::Family::geist, 20, QFont::Bold, "Bold"},
        {Kestrin::Family::silkscreen, 44, QFont::Normal, "Regular"},
    };
    for (const Case& c : cases) {
        const QFont font = Kestrin::font(c.family, c.size, c.weight);
        // QFontInfo describes the font Qt matched, not the one requested, so a silent fallback to
        // another face shows up here as a wrong family.
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), QString(c.family)) << c.size;
        EXPECT_EQ(info.styleName(), QLatin1String(c.style)) << qPrintable(QString(c.family)) << ' ' << c.size;
        // Points are pixels: a 13-point label is 13 pixels, not 17.
        EXPECT_EQ(info.pixelSize(), c.size);
    }
}

TEST(KestrinFonts, AMissingFileIsSkippedAndTheOthersStillRegister) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const QString& name : {QStringLiteral("Geist"), QStringLiteral("Silkscreen-Regular")}) {
        ASSERT_TRUE(QFile::copy(platform::resourceFile(name, QStringLiteral("ttf")),
                                folder.filePath(name + QStringLiteral(".ttf"))));
    }
    // A file that is no font at all is reported, and does not stop the rest.
    testsupport::writeFile(folder.filePath(QStringLiteral("Geist-Bold.ttf")), "not a font");

    const Kestrin::FontRegistration result = Kestrin::registerFontsFrom(folder.path());
    EXPECT_EQ(result.registered, (QStringList{QStringLiteral("Geist"), QStringLiteral("Silkscreen-Regular")}));
    EXPECT_EQ(result.failed, QStringList{QStringLiteral("Geist-Bold")});
    EXPECT_TRUE(result.missing.contains(QStringLiteral("GeistMono")));
    // The three lists together must account for the whole table: two registered, one failed and
    // the remaining ones missing.
    EXPECT_EQ(result.missing.size() + result.registered.size() + result.failed.size(), allFileNames().size());
}

}  // namespace
