/*
 * Builds small .app trees in a temporary directory and checks what AppBundle::open makes of them:
 * which localisation it picks for a list of languages, which values it gives back, and which paths
 * it refuses. Each tree is written with the helpers from tests/support before it is opened. One
 * test runs many language lists against a single layered bundle; the other covers flat, stray,
 * damaged and missing ones.
 */
#include "platform/app_bundle.h"

#include "tests/support/fixture_tree.h"
#include "tests/support/plist_writer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::AppBundle;
using platform::PlistValue;
using testsupport::plistDict;

// Wraps text as a property list value, so that the dictionaries below can mix it with values of
// other types.
PlistValue str(const QString& text) { return PlistValue{text}; }

// The bytes FF FE are the little-endian byte order mark, and the units after it are copied as they
// lie in memory, which matches the mark on a little-endian host.
QByteArray utf16Strings(const QString& text) {
    QByteArray bytes("\xFF\xFE", 2);
    // The size counts 16-bit units, so the byte count is twice that: the seven letters of Rechner
    // take 14 bytes.
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

class AppBundleTest : public ::testing::Test {
protected:
    // Only joins the names; nothing exists there until a writer is called with the result.
    QString path(const QString& relative) const { return dir.filePath(relative); }

    // A calculator with German and English translations of its name, the
    // German strings file in UTF-16 as editors write them.
    QString makeCalculator() {
        const QString app = path(QStringLiteral("Calculator.app"));
        // No strings file below translates CFBundleName, so the value given here has to come
        // through whatever language is chosen. The region names en, the localisation that ja and C
        // end up with.
        testsupport::writeFile(
            app + QStringLiteral("/Contents/Info.plist"),
            testsupport::encodeXmlPlist(plistDict({
                {QStringLiteral("CFBundleIdentifier"), str(QStringLiteral("com.example.calculator"))},
                {QStringLiteral("CFBundleName"), str(QStringLiteral("Calculator"))},
                {QStringLiteral("CFBundleDevelopmentRegion"), str(QStringLiteral("en"))},
                {QStringLiteral("CFBundleShortVersionString"), str(QStringLiteral("11.0"))},
            })));
        // This file has a comment and a quoted key, while the English one has an unquoted key, so
        // both spellings have to be read.
        testsupport::writeFile(app + QStringLiteral("/Contents/Resources/de.lproj/InfoPlist.strings"),
                               utf16Strings(QStringLiteral("/* Name */\n\"CFBundleDisplayName\" = \"Rechner\";\n")));
        testsupport::writeFile(app + QStringLiteral("/Contents/Resources/en.lproj/InfoPlist.strings"),
                               "CFBundleDisplayName = \"Calculator Pro\";\n");
        // This localisation can be chosen but has no strings file to translate from.
        testsupport::makeFolder(app + QStringLiteral("/Contents/Resources/fr_CA.lproj"));
        return app;
    }

    QTemporaryDir dir;
};

TEST_F(AppBundleTest, TranslatesForTheBestFittingLanguage) {
    const QString app = makeCalculator();
    // A language list in order of preference, the localisation it should select, and the display
    // name found there; a null name means no translation.
    struct Case {
        QStringList languages;
        const char* localization;
        const char* displayName;
    };
    // de-DE has no folder of its own and falls to de before en gets a turn. fr-CA fits fr_CA
    // despite the different separator, and that choice stands although the folder is empty: the
    // German name is not borrowed from the next language. ja and C fit nothing and end at en.
    const Case cases[] = {
        {{QStringLiteral("de-DE"), QStringLiteral("en")}, "de", "Rechner"},
        {{QStringLiteral("de_CH")}, "de", "Rechner"},
        {{QStringLiteral("fr-CA"), QStringLiteral("de")}, "fr_CA", nullptr},
        {{QStringLiteral("ja")}, "en", "Calculator Pro"},
        {{QStringLiteral("C")}, "en", "Calculator Pro"},
    };
    for (const Case& c : cases) {
        const auto bundle = AppBundle::open(app, c.languages);
        ASSERT_TRUE(bundle);
        EXPECT_EQ(bundle->localization(), QString::fromLatin1(c.localization)) << c.languages.join(u',').toStdString();
        const auto name = bundle->localizedString(u"CFBundleDisplayName");
        if (c.displayName) {
            EXPECT_EQ(name, QString::fromUtf8(c.displayName));
        } else {
            EXPECT_FALSE(name) << "a localisation without strings translates nothing";
        }
        EXPECT_EQ(bundle->localizedString(u"CFBundleName"), QStringLiteral("Calculator")) << "untranslated keys stay";
        EXPECT_EQ(bundle->identifier(), QStringLiteral("com.example.calculator"));
    }
}

TEST_F(AppBundleTest, OpensAnyFolderAndReadsFlatBundles) {
    const QString flat = path(QStringLiteral("Flat.app"));
    // There is no Contents folder here, so the dictionary and the localisation lie at the top. The
    // name is a number on purpose, to check that a value of the wrong type is not turned into
    // text.
    testsupport::writeFile(flat + QStringLiteral("/Info.plist"),
                           testsupport::encodeBinaryPlist(plistDict({
                               {QStringLiteral("CFBundleIdentifier"), str(QStringLiteral("com.example.flat"))},
                               {QStringLiteral("CFBundleName"), PlistValue{std::int64_t{7}}},
                           })));
    testsupport::writeFile(flat + QStringLiteral("/en.lproj/InfoPlist.strings"), "CFBundleDisplayName = Flat;");
    const auto bundle = AppBundle::open(flat, {QStringLiteral("en")});
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->identifier(), QStringLiteral("com.example.flat"));
    EXPECT_FALSE(bundle->localizedString(u"CFBundleName")) << "a number is no name";
    EXPECT_EQ(bundle->localizedString(u"CFBundleDisplayName"), QStringLiteral("Flat"));

    // With a Contents folder, a dictionary at the top is not the bundle's.
    const QString layered = path(QStringLiteral("Layered.app"));
    // The empty Contents folder alone settles the layout, so the stray identifier beside it must
    // not show up.
    testsupport::makeFolder(layered + QStringLiteral("/Contents"));
    testsupport::writeFile(layered + QStringLiteral("/Info.plist"),
                           testsupport::encodeXmlPlist(plistDict(
                               {{QStringLiteral("CFBundleIdentifier"), str(QStringLiteral("com.example.stray"))}})));
    ASSERT_TRUE(AppBundle::open(layered));
    EXPECT_FALSE(AppBundle::open(layered)->identifier());

    // A folder without an information dictionary opens with nothing in it,
    // and so does one whose dictionary is damaged or not a dictionary.
    testsupport::makeFolder(path(QStringLiteral("Empty.app")));
    testsupport::writeFile(path(QStringLiteral("Damaged.app/Contents/Info.plist")), "<plist><dict><key>");
    // Well formed, but its root is an array, which has no keys to look up.
    testsupport::writeFile(path(QStringLiteral("List.app/Contents/Info.plist")),
                           testsupport::encodeXmlPlist(PlistValue{platform::PlistArray{str(QStringLiteral("x"))}}));
    for (const char* name : {"Empty.app", "Damaged.app", "List.app"}) {
        const auto empty = AppBundle::open(path(QString::fromLatin1(name)), {QStringLiteral("en")});
        ASSERT_TRUE(empty) << name;
        EXPECT_FALSE(empty->identifier()) << name;
    }

    // The ending .app is not enough: opening fails for a plain file and for a path that does not
    // exist, unlike for the poor folders above.
    testsupport::writeFile(path(QStringLiteral("File.app")), "not a folder");
    EXPECT_FALSE(AppBundle::open(path(QStringLiteral("File.app"))));
    EXPECT_FALSE(AppBundle::open(path(QStringLiteral("Missing.app"))));
}

}  // namespace
