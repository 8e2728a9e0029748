/*
 * Checks how folder notes are read from JSON and found for a path. Catalog::parse() either yields
 * a catalogue or nothing, and FolderNote::textFor() takes a path, the home, the preferred
 * languages and that catalogue, and returns the finished text or nothing. The lookup tests share
 * the small catalogue from sample(); the last test sends the shipped one through the same lookup
 * and checks it against the folders the storage services name.
 */
#include "pages/analyze/folder_note.h"

#include "platform/resource_bundle.h"
#include "services/storage_ai.h"
#include "services/storage_reports.h"
#include "services/storage_trash.h"
#include "tests/support/temp_home.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using FolderNote::Catalog;

TEST(FolderNoteCatalog, AcceptsOnlyTheThreeMembersWithTheirTypes) {
    struct Case {
        const char* json;
        bool accepted;
    };
    // The three members must be objects: entries maps to strings, while strings and names map to
    // objects of strings by language. One wrong value rejects the whole text, as do an array
    // around it, a missing closing brace and empty input. An unknown member such as "extra" is
    // ignored.
    const QList<Case> cases{
        {R"({"entries":{},"strings":{},"names":{}})", true},
        {R"({"entries":{"~/a":"k"},"strings":{"k":{"en":"t"}},"names":{},"extra":1})", true},
        {R"({"entries":{"~/a":"k"},"strings":{"k":{"en":"t"}}})", false},  // no "names", even unused
        {R"({"strings":{},"names":{}})", false},
        {R"({"entries":{"~/a":1},"strings":{},"names":{}})", false},
        {R"({"entries":{},"strings":{"k":"t"},"names":{}})", false},
        {R"({"entries":{},"strings":{"k":{"en":2}},"names":{}})", false},
        {R"({"entries":{},"strings":{},"names":{"n":["x"]}})", false},
        {R"({"entries":[],"strings":{},"names":{}})", false},
        {R"([{"entries":{},"strings":{},"names":{}}])", false},
        {R"({"entries":{},"strings":{},"names":{})", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Catalog::parse(c.json).has_value(), c.accepted) << c.json;
}

// The result of parse() is dereferenced without a check, so the JSON below has to stay valid. An
// entry holds the key of a string, optionally followed by a bar and either a key of names or
// "lit:" with the name itself. The caches folder appears under both its "~/" and its absolute form
// with different notes, which shows which form wins.
Catalog sample() {
    return *Catalog::parse(R"({
      "entries": {
        "~/Library/Caches": "caches",
        "/Users/u/Library/Caches": "absolute",
        "/Users/u/Library/Logs": "logs",
        "/Users/u": "home",
        "~/Home": "home",
        "~/named": "tool|pip",
        "~/literal": "tool|lit:My {name} | app",
        "~/bars": "||tool|lit:a|b",
        "~/rest": "tool|lit:x||y",
        "~/trailing": "caches|",
        "~/empty": "",
        "~/onlybars": "|||",
        "~/missingName": "tool|nobody",
        "~/nameNoLanguage": "tool|frOnly",
        "~/missingString": "nothing",
        "~/frenchOnly": "fr"
      },
      "strings": {
        "caches": {"en": "Caches of {name}.", "de": "Zwischenspeicher.", "de-CH": "Zwischenspeicher (CH)."},
        "absolute": {"en": "Absolute."},
        "logs": {"en": "Logs."},
        "home": {"en": "Your home."},
        "tool": {"en": "Packages of {name}; {name} refetches them. {NAME} stays."},
        "fr": {"fr": "Français."}
      },
      "names": {"pip": {"en": "pip", "de": "Pip"}, "frOnly": {"fr": "x"}}
    })");
}

TEST(FolderNoteLookup, FindsTheNoteByDisplayPathThenAbsolutePath) {
    const Catalog catalog = sample();
    const QString home = QStringLiteral("/Users/u");
    const QStringList en{QStringLiteral("en-US")};
    struct Case {
        const char* path;
        std::optional<QString> text;
    };
    // Leading bars are skipped and the next bar ends the string key, so "||tool|lit:a|b" means the
    // string "tool" with the name "a|b"; later bars belong to the name. An empty name, as in
    // "caches|", leaves the placeholder as it is, but a name or string that is missing, or has no
    // usable language, gives no note at all. The last path begins with the text of the home
    // without lying in it.
    const QList<Case> cases{
        {"/Users/u/Library/Caches", QStringLiteral("Caches of {name}.")},  // "~/" form first
        {"/Users/u/Library/Logs", QStringLiteral("Logs.")},                // absolute path next
        {"/Users/u", QStringLiteral("Your home.")},                        // the home only by its absolute path
        {"/Users/u/named", QStringLiteral("Packages of pip; pip refetches them. {NAME} stays.")},
        {"/Users/u/literal", QStringLiteral("Packages of My {name} | app; My {name} | app refetches them. {NAME} stays.")},
        {"/Users/u/bars", QStringLiteral("Packages of a|b; a|b refetches them. {NAME} stays.")},
        {"/Users/u/rest", QStringLiteral("Packages of x||y; x||y refetches them. {NAME} stays.")},
        {"/Users/u/trailing", QStringLiteral("Caches of {name}.")},
        {"/Users/u/empty", std::nullopt},
        {"/Users/u/onlybars", std::nullopt},
        {"/Users/u/missingName", std::nullopt},
        {"/Users/u/nameNoLanguage", std::nullopt},
        {"/Users/u/missingString", std::nullopt},
        {"/Users/u/frenchOnly", std::nullopt},
        {"/Users/u/unknown", std::nullopt},
        {"/Users/uu/Library/Caches", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(FolderNote::textFor(c.path, home, en, catalog), c.text) << c.path;
}

TEST(FolderNoteLookup, TriesTheLanguageItsBaseThenEnglish) {
    const Catalog catalog = sample();
    const QString caches = QStringLiteral("/Users/u/Library/Caches");
    struct Case {
        QStringList languages;
        QString text;
    };
    // "de-AT" has no text of its own and falls back to "de", then English would follow. With "fr"
    // first, the note goes straight to English although "de" is next in the list. For "-de" the
    // empty part before the hyphen is not taken as the base.
    const QList<Case> cases{
        {{QStringLiteral("de-CH"), QStringLiteral("fr")}, QStringLiteral("Zwischenspeicher (CH).")},
        {{QStringLiteral("de-AT")}, QStringLiteral("Zwischenspeicher.")},
        {{QStringLiteral("de")}, QStringLiteral("Zwischenspeicher.")},
        {{QStringLiteral("DE")}, QStringLiteral("Caches of {name}.")},  // keys compare exactly
        {{QStringLiteral("fr"), QStringLiteral("de")}, QStringLiteral("Caches of {name}.")},  // only the first counts
        {{QStringLiteral("-de")}, QStringLiteral("Zwischenspeicher.")},
        {{}, QStringLiteral("Caches of {name}.")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderNote::textFor(caches, QStringLiteral("/Users/u"), c.languages, catalog), c.text)
            << c.languages.join(u',').toStdString();
    // String and name fall back separately: "tool" has English text only, while "pip" has a German
    // name for the base "de", so the two languages meet in one sentence.
    EXPECT_EQ(FolderNote::textFor(QStringLiteral("/Users/u/named"), QStringLiteral("/Users/u"),
                                  {QStringLiteral("de-DE")}, catalog),
              QStringLiteral("Packages of Pip; Pip refetches them. {NAME} stays."));
}

// The catalogue the app ships: it loads, every entry gives an English
// note, and every folder the system names has one.
TEST(FolderNoteCatalog, TheShippedCatalogueCoversTheFoldersTheSystemNames) {
    // The catalogue is read from the app's resources, not from a copy in the test, so the checks
    // below follow any change to the shipped JSON.
    QFile file(platform::resourceFile(QStringLiteral("FolderNotes"), QStringLiteral("json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "FolderNotes.json is missing from the bundle";
    const std::optional<Catalog> catalog = Catalog::parse(file.readAll());
    ASSERT_TRUE(catalog.has_value());

    const QString home = QStringLiteral("/home/someone");
    const QStringList english{QStringLiteral("en")};
    // Remembers whether at least one entry takes its name from the names table, so that this way
    // of filling in a name is exercised by real data.
    bool usesName = false;
    for (auto it = catalog->entries.begin(); it != catalog->entries.end(); ++it) {
        // mid(1) drops the tilde and keeps the slash, so "~/Library" becomes
        // "/home/someone/Library". Absolute keys are used unchanged.
        const QString path = it.key().startsWith(QStringLiteral("~/")) ? home + it.key().mid(1) : it.key();
        const std::optional<QString> text = FolderNote::textFor(path, home, english, *catalog);
        ASSERT_TRUE(text.has_value()) << it.key().toStdString();
        EXPECT_FALSE(text->isEmpty());
        // A placeholder still present here would mean that the string expects a name and its entry
        // gives none.
        EXPECT_FALSE(text->contains(QStringLiteral("{name}"))) << it.key().toStdString();
        usesName = usesName || (it.value().contains(u'|') && !it.value().contains(QStringLiteral("|lit:")));
    }
    EXPECT_TRUE(usesName) << "no entry goes through the names table";

    // The temporary home is set up before the locations are listed, because their paths are then
    // looked up with fixture.path() as the home.
    testsupport::TempHome fixture;
    QStringList named;
    for (const Storage::OverviewLocation& location : Storage::overviewLocations()) {
        // The home itself is one possible location and is left out; the requirement is for the
        // folders, not for the home as a whole.
        if (location.path != fixture.path()) named << location.path;
    }
    // These roots and the AI folders are relative to the home and need fixture.file() to become
    // paths that can be looked up.
    for (const QString& root : Storage::leftoverRoots()) named << fixture.file(root);
    for (const Storage::LabelledFolder& folder : Storage::aiFolders()) named << fixture.file(folder.folder);
    named << fixture.file(QStringLiteral(".cache")) << fixture.file(QStringLiteral(".config"))
          << fixture.file(QStringLiteral(".local/share"));
    for (const QString& path : named)
        EXPECT_TRUE(FolderNote::textFor(path, fixture.path(), english, *catalog).has_value()) << path.toStdString();
    // The short form takes just a path, so this also checks that it finds home, languages and
    // catalogue by itself.
    EXPECT_TRUE(FolderNote::text(fixture.file(QStringLiteral("Library"))).has_value());
}

}  // namespace
