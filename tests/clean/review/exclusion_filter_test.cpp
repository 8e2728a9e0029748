#include "clean/engine/clean_scanner.h"
#include "clean/engine/removal_guards.h"
#include "clean/review/exclusion_filter.h"
#include "clean/review/path_patterns.h"
#include "services/whitelist.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

CleanCandidate reported(const QString& url, CleanGroup group, std::optional<QString> type = std::nullopt,
                        CleanRule::Validation validation = CleanRule::File{}) {
    CleanCandidate made;
    made.rule.url = url;
    made.rule.title = url.section(u'/', -1);
    made.rule.group = group;
    made.rule.type = std::move(type);
    made.rule.validation = std::move(validation);
    made.bytes = 1000;
    return made;
}

QStringList urlsInOrder(const QList<CleanCandidate>& candidates) {
    QStringList list;
    for (const CleanCandidate& c : candidates) list << c.rule.url;
    return list;
}

TEST(ExclusionFilter, EachEntryFormHidesWhatItNamesAndTheOrderIsKept) {
    const QList<CleanCandidate> report{
        reported("/h/Library/Developer/Xcode/DerivedData", CleanGroup::developer, "xcodeDerivedData"),
        reported("/h/.npm/_cacache", CleanGroup::developer, "npm"),
        reported("/h/Library/Caches/com.google.Chrome", CleanGroup::app),
        reported("/h/Library/Logs/editor.log.1", CleanGroup::app, "rotatedLog"),
        reported("/h/Downloads/setup.dmg", CleanGroup::installers),
        reported("/private/var/log", CleanGroup::system, "systemLogs", CleanRule::SystemLogs{}),
        reported("/h/.local/share/Trash/files", CleanGroup::trash),
    };
    struct Case {
        const char* what;
        QSet<QString> exclusions;
        QStringList whitelist;
        QStringList protectedPatterns;
        QStringList shown;
    };
    const QString derived = "/h/Library/Developer/Xcode/DerivedData";
    const QString npm = "/h/.npm/_cacache";
    const QString chrome = "/h/Library/Caches/com.google.Chrome";
    const QString log = "/h/Library/Logs/editor.log.1";
    const QString dmg = "/h/Downloads/setup.dmg";
    const QString system = "/private/var/log";
    const QString trash = "/h/.local/share/Trash/files";
    const QStringList all{derived, npm, chrome, log, dmg, system, trash};
    const Case cases[] = {
        {"nothing excluded", {}, {}, {}, all},
        {"a type", {"type:npm"}, {}, {}, {derived, chrome, log, dmg, system, trash}},
        {"a type that no rule has", {"type:pip"}, {}, {}, all},
        {"a group by its exclusion title", {"group:Developer Tools"}, {}, {}, {chrome, log, dmg, system, trash}},
        {"a group by its name on screen hides nothing", {"group:Developer caches"}, {}, {}, all},
        {"the system logs by their group", {"group:System Data"}, {}, {}, {derived, npm, chrome, log, dmg, trash}},
        {"a path entry equal to the item", {log}, {}, {}, {derived, npm, chrome, dmg, system, trash}},
        {"a path entry inside the item", {"/h/.npm/_cacache/index-v5"}, {}, {},
         {derived, chrome, log, dmg, system, trash}},
        {"a path entry holding items", {"/h/Library"}, {}, {}, {npm, dmg, system, trash}},
        {"a path entry with a trailing slash", {"/h/Library/Caches/"}, {}, {},
         {derived, npm, log, dmg, system, trash}},
        {"a wildcard entry", {"/h/Downloads/*.dmg"}, {}, {}, {derived, npm, chrome, log, system, trash}},
        {"the root hides every path but the system logs", {"/"}, {}, {}, {system}},
        {"relative entries are not paths", {"Library", "h/.npm"}, {}, {}, all},
        {"the whitelist", {}, {"/h/.npm"}, {}, {derived, chrome, log, dmg, system, trash}},
        {"a whitelist over the system log folder", {}, {"/private/var/log"}, {}, all},
        {"the protected patterns", {}, {}, {"/h/Library/Caches/com.google.*"}, {derived, npm, log, dmg, system, trash}},
        {"all three together", {"type:rotatedLog"}, {"/h/Downloads"}, {"/h/.local/share/Trash"},
         {derived, npm, chrome, system}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(urlsInOrder(filterCandidates(report, c.exclusions, c.whitelist, c.protectedPatterns)), c.shown) << c.what;
}

TEST(ExclusionFilter, APathEntryWrittenThroughTheHomesLinkHidesItsPlace) {
    testsupport::TempHome home;
    const QString link = home.root() + QStringLiteral("/link");
    testsupport::makeSymlink(home.path(), link);
    testsupport::ScopedEnvironment environment{"HOME"};
    environment.set("HOME", QFile::encodeName(link));
    const QString npm = home.file(QStringLiteral(".npm/_cacache"));
    const QString pip = home.file(QStringLiteral(".cache/pip"));
    const QList<CleanCandidate> report{reported(npm, CleanGroup::developer), reported(pip, CleanGroup::developer)};
    EXPECT_EQ(urlsInOrder(filterCandidates(report, {link + QStringLiteral("/.npm")}, {}, {})), QStringList{pip});
}

// An entry stored as an item's path names that item, whatever its name
// holds: a "\" is an escape to fnmatch, yet "setup\v2.deb" is a file name.
// The removal's rule and the review's give the same answer on each.
TEST(PathPatterns, AnEntryKeepsTheItemItsPathNamesWhateverItsNameHolds) {
    struct Case {
        QString entry;
        QString path;
        bool protectedPath;
    };
    const Case cases[] = {
        {R"(/h/Downloads/setup\v2.deb)", R"(/h/Downloads/setup\v2.deb)", true},
        {R"(/h/Downloads/setup\v2.deb)", R"(/h/Downloads/setup\v2.deb.part)", false},
        {R"(/h/Downloads/setup\v2.deb)", R"(/h/Downloads/setup\w2.deb)", false},
        {R"(/h/Downloads/a\b/setup.deb)", R"(/h/Downloads/a\b/setup.deb)", true},
        {R"(/h/Downloads/a\b/setup.deb)", R"(/h/Downloads/a\b)", true},
        {R"(/h/Downloads/a\b/setup.deb)", R"(/h/Downloads/a\b/other.deb)", false},
        {R"(/h/Downloads/a\b)", R"(/h/Downloads/a\b/setup.deb)", true},
        {R"(/h/Downloads/x\[1].deb)", R"(/h/Downloads/x\[1].deb)", true},
        {R"(/h/Downloads/ends-with\)", R"(/h/Downloads/ends-with\)", true},
        {R"(/h/Downloads/ends-with\)", R"(/h/Downloads/ends-with)", false},
        {R"(/h/.cache/a\*b)", R"(/h/.cache/a\*b/x)", true},
        // Names that are wildcards to fnmatch, kept as they are today.
        {"/h/Downloads/setup[1].deb", "/h/Downloads/setup[1].deb", true},
        {"/h/Downloads/what?.deb", "/h/Downloads/what?.deb", true},
        // A wildcard entry still matches as a shell pattern.
        {"/h/Downloads/*.deb", R"(/h/Downloads/setup\v2.deb)", true},
        {"/h/Downloads/*.deb", R"(/h/Downloads/a\b/setup.deb)", true},
        {"/h/Downloads/*.deb", "/h/Documents/setup.deb", false},
    };
    for (const Case& c : cases) {
        const QStringList entries{c.entry};
        EXPECT_EQ(TirnWhitelist::protects(c.path, entries), c.protectedPath)
            << "removal: " << qPrintable(c.entry) << " vs " << qPrintable(c.path);
        EXPECT_EQ(PathPatterns(entries).protects(c.path), c.protectedPath)
            << "review: " << qPrintable(c.entry) << " vs " << qPrintable(c.path);
    }
}

// An entry or a whitelist line spelled through a link keeps the place the
// link leads to, whichever link of the way it passes: a folder of the home
// that links to another, or the middle link of a home that is a chain of
// two. Each case runs as a "Never clean" entry and as a whitelist line,
// through the removal's rule and through the review's filter.
TEST(ExclusionFilter, AnEntrySpelledThroughALinkKeepsThePlaceItLeadsTo) {
    testsupport::TempHome home;
    const QString middle = home.root() + QStringLiteral("/middle");
    const QString first = home.root() + QStringLiteral("/first");
    testsupport::makeSymlink(home.path(), middle);
    testsupport::makeSymlink(middle, first);
    testsupport::ScopedEnvironment environment{"HOME"};
    environment.set("HOME", QFile::encodeName(first));
    ASSERT_EQ(CleanScanner::home(), home.path());

    const QString modules = home.file(QStringLiteral("Projects/app/node_modules"));
    testsupport::makeFolder(modules);
    testsupport::makeFolder(home.file(QStringLiteral(".cache/pip")));
    testsupport::makeSymlink(home.file(QStringLiteral("Projects")), home.file(QStringLiteral("work")));
    const QString work = home.file(QStringLiteral("work"));
    const QString pip = home.file(QStringLiteral(".cache/pip"));
    struct Case {
        QString entry;
        QString path;
        bool protectedPath;
    };
    const Case cases[] = {
        {work + QStringLiteral("/app"), modules, true},
        {work + QStringLiteral("/app/node_modules"), modules, true},
        {work, modules, true},
        {work + QStringLiteral("/app/"), modules, true},
        {work + QStringLiteral("/*/node_modules"), modules, true},
        {work + QStringLiteral("/app/not-yet/made"), home.file(QStringLiteral("Projects/app")), true},
        {work + QStringLiteral("/app/not-yet/made"), modules, false},
        {work + QStringLiteral("/other"), modules, false},
        // Only the folders before a wildcard are looked up.
        {home.file(QStringLiteral("wo*/app")), modules, false},
        // Through the home's middle link, and through the first as HOME says.
        {middle + QStringLiteral("/.cache/pip"), pip, true},
        {middle + QStringLiteral("/.cache/pip"), home.file(QStringLiteral(".cache/pipx")), false},
        {first + QStringLiteral("/.cache/pip"), pip, true},
        {middle + QStringLiteral("/work/app"), modules, true},
    };
    for (const Case& c : cases) {
        const QList<CleanCandidate> report{reported(c.path, CleanGroup::developer)};
        const bool hidden = filterCandidates(report, {c.entry}, {}, {}).isEmpty();
        EXPECT_EQ(CleanScanner::isProtected(c.path, {c.entry}), c.protectedPath)
            << "removal, entry " << qPrintable(c.entry) << " vs " << qPrintable(c.path);
        EXPECT_EQ(hidden, c.protectedPath) << "review, entry " << qPrintable(c.entry) << " vs " << qPrintable(c.path);

        testsupport::writeFile(TirnWhitelist::url(), c.entry.toUtf8() + '\n');
        const bool hiddenByLine = filterCandidates(report, {}, TirnWhitelist::patterns(), {}).isEmpty();
        EXPECT_EQ(CleanScanner::isProtected(c.path, {}), c.protectedPath)
            << "removal, whitelist " << qPrintable(c.entry) << " vs " << qPrintable(c.path);
        EXPECT_EQ(hiddenByLine, c.protectedPath)
            << "review, whitelist " << qPrintable(c.entry) << " vs " << qPrintable(c.path);
        QFile::remove(TirnWhitelist::url());
    }
}

TEST(ExclusionFilter, ExclusionTitlesDifferFromTheGroupNames) {
    QStringList titles;
    for (const CleanGroup group : allCleanGroups) titles << exclusionTitle(group);
    EXPECT_EQ(titles, (QStringList{"App Caches & Logs", "Developer Tools", "AI Tools", "Installers",
                                   "Uninstalled App Leftovers", "System Data", "Trash", "Manage Separately"}));
}

// The quick matcher must answer as the whitelist's own rule does, for
// every pattern form against paths that equal, hold, lie inside, or only
// resemble them.
TEST(PathPatterns, AnswersAsTheWhitelistRuleOnAGeneratedTable) {
    const QStringList patternForms{
        "/", "//", "/a", "/a/", "/a/b", "/a/b/", "/a/b//", "/a/bc", "/a/b c", "/a/*", "/a/*/", "/a/*.log",
        "/a/b*", "/a/?", "/a/[bc]", "/a/[b", "/a/\\*", "/a/\\b", "/*", "*", "/a/b/*/d", "/a/.b", "/a/é",
        "/a/b/c/d/e", "", "a/b", "/A/B", "/a/\\b/c", "/a/b\\", "/a/\\[b]"};
    QStringList paths{"/", "", "a", "/a", "/a/", "/A", "/a/b", "/a/B", "/a/bc", "/a/b c", "/a/b/c", "/a/b/c/d",
                      "/a/b/c/d/e", "/a/b/c/d/e/f", "/a/x.log", "/a/x.log/y", "/a/s/x.log", "/a/x.txt", "/a/*",
                      "/a/\\*", "/a/[b", "/a/.b", "/a/.b/c", "/a/é", "/a/é/x", "/ab", "/b", "/a/b/x/d", "/a/b/x/d/e",
                      "a/b", "/a/c", "/a/d", "/a/\\b", "/a/\\b/c", "/a/b\\", "/a/\\[b]"};
    int checked = 0;
    for (const QString& pattern : patternForms) {
        for (const QString& path : paths) {
            const QStringList alone{pattern};
            EXPECT_EQ(PathPatterns(alone).protects(path), TirnWhitelist::protects(path, alone))
                << qPrintable(pattern) << " vs " << qPrintable(path);
            ++checked;
        }
    }
    // Pattern lists: every pair, so one pattern's answer never leaks into
    // another's.
    for (const QString& first : patternForms) {
        for (const QString& second : patternForms) {
            const QStringList both{first, second};
            for (const QString& path : paths)
                EXPECT_EQ(PathPatterns(both).protects(path), TirnWhitelist::protects(path, both))
                    << qPrintable(first) << ", " << qPrintable(second) << " vs " << qPrintable(path);
        }
    }
    EXPECT_GT(checked, 800);
}

}  // namespace
