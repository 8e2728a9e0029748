#include "clean/engine/clean_scanner.h"
#include "clean/engine/removal_guards.h"
#include "clean/review/clean_actions.h"
#include "clean/review/exclusion_filter.h"
#include "clean/review/kept_exclusion_filter.h"
#include "clean/review/path_patterns.h"
#include "platform/file_store.h"
#include "services/whitelist.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_home.h"
#include "tests/workspace/shell_test_support.h"
#include "workspace/background_work.h"
#include "workspace/exclusion_text.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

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

// A long list is looked up rather than compared entry by entry: the answer
// for a path must still be the whitelist rule's for the whole list, with
// plain, escaped and wildcard patterns mixed, some equal to, inside, or
// holding others, and paths that equal, lie inside, hold or only resemble
// them.
TEST(PathPatterns, AnswersAsTheWhitelistRuleForLongListsOnAGeneratedTable) {
    const QStringList plainNames{"a", "b", "c", "bc", "b c", "\\b", "x.log", "é", ".b", "b\\", "\\*", "d"};
    const QStringList names = plainNames + QStringList{"*", "?x", "[b", "[bc]", "a*"};
    std::mt19937 random(37);
    const auto pick = [&random](qsizetype count) {
        return qsizetype(std::uniform_int_distribution<qsizetype>(0, count - 1)(random));
    };
    // Wildcards past the second folder only, so that a long list still
    // leaves most paths free.
    const auto made = [&](int shortest, int longest) {
        const int depth = int(pick(longest - shortest + 1)) + shortest;
        QString path = pick(12) == 0 ? QString() : QStringLiteral("/");
        for (int i = 0; i < depth; ++i) {
            if (i) path += u'/';
            path += i == 0 ? names[pick(3)] : i == 1 ? plainNames[pick(plainNames.size())] : names[pick(names.size())];
        }
        return pick(10) == 0 ? path + QStringLiteral("/") : path;
    };
    QStringList patterns;
    for (int i = 0; i < 300; ++i) patterns << made(2, 5);
    QStringList paths{"", "/", "a", "/a"};
    for (int i = 0; i < 600; ++i) paths << made(0, 6);
    // The patterns themselves as paths, with what lies inside and around them.
    for (qsizetype i = 0; i < patterns.size(); i += 3) {
        paths << patterns[i] << patterns[i] + QStringLiteral("/c") << patterns[i].section(u'/', 0, -2)
              << patterns[i] + QStringLiteral("c");
    }
    QList<QStringList> lists{patterns};
    for (qsizetype from = 0; from < patterns.size(); from += 30) lists << patterns.mid(from, 1 + from / 30);
    for (const QStringList& list : lists) {
        const PathPatterns indexed(list);
        int protectedPaths = 0;
        for (const QString& path : paths) {
            const bool expected = TirnWhitelist::protects(path, list);
            EXPECT_EQ(indexed.protects(path), expected)
                << qPrintable(path) << " against the " << list.size() << " patterns from " << qPrintable(list[0]);
            protectedPaths += expected;
        }
        // Each list reaches both answers often.
        EXPECT_GT(protectedPaths, paths.size() / 20) << list.size() << " patterns from " << qPrintable(list[0]);
        EXPECT_LT(protectedPaths, paths.size() * 19 / 20) << list.size() << " patterns from " << qPrintable(list[0]);
    }
}

// The Clean views keep the filter they worked out between calls. What they
// hide must be what the removal's own rule keeps, entry by entry, over a
// generated list and report spelled through links, and must follow the
// list and the whitelist however they change: through this window, by
// another writer of the settings file, by a whitelist written or removed.
class KeptExclusionFilterTest : public shelltest::ShellTest {
protected:
    KeptExclusionFilterTest() {
        // The home given through a link, a folder of it linked to another.
        const QString given = home.root() + QStringLiteral("/link");
        testsupport::makeSymlink(home.path(), given);
        environment.set("HOME", QFile::encodeName(given));
        testsupport::makeFolder(home.file(QStringLiteral("Projects")));
        testsupport::makeFolder(home.file(QStringLiteral(".config/tirn")));
        testsupport::makeSymlink(home.file(QStringLiteral("Projects")), home.file(QStringLiteral("work")));
        const QStringList places{home.file(QStringLiteral("Projects")), home.file(QStringLiteral(".cache")),
                                 home.file(QStringLiteral("Library/Caches"))};
        const QStringList types{"npm", "pip", "cache"};
        for (int i = 0; i < 120; ++i) {
            CleanCandidate candidate;
            candidate.rule.url = QStringLiteral("%1/app-%2/cache").arg(places[i % 3]).arg(i);
            candidate.rule.title = QStringLiteral("app %1").arg(i);
            candidate.rule.group = allCleanGroups[i % allCleanGroups.size()];
            if (i % 4) candidate.rule.type = types[i % 3];
            report.candidates << candidate;
        }
        // Two that only the whitelist below names.
        for (const QString& name : {QStringLiteral("kept-one"), QStringLiteral("kept-two")})
            report.candidates << reported(home.file(QStringLiteral("Projects/%1/cache").arg(name)), CleanGroup::managed);
        CleanCandidate logs;
        logs.rule.url = home.file(QStringLiteral("Projects"));
        logs.rule.title = QStringLiteral("System Logs");
        logs.rule.group = CleanGroup::system;
        logs.rule.type = QStringLiteral("systemLogs");
        logs.rule.validation = CleanRule::SystemLogs{};
        report.candidates << logs;
    }

    // A list of `count` entries of every form, `seed` choosing which.
    QSet<QString> generatedList(int count, unsigned seed) const {
        std::mt19937 random(seed);
        const QStringList folders{home.path() + QStringLiteral("/Projects"), home.root() + QStringLiteral("/link/.cache"),
                                  home.file(QStringLiteral("work")), home.file(QStringLiteral("Library/Caches"))};
        QSet<QString> entries;
        for (int i = 0; i < count; ++i) {
            const QString folder = folders[random() % folders.size()];
            const unsigned app = random() % 240;
            switch (random() % 8) {
            case 0:
                entries << QStringLiteral("%1/app-%2").arg(folder).arg(app);
                break;
            case 1:
                entries << QStringLiteral("%1/app-%2/cache/index").arg(folder).arg(app);
                break;
            case 2:
                entries << QStringLiteral("%1/app-%2*").arg(folder).arg(app % 30);
                break;
            case 3:
                entries << QStringLiteral("%1/app\\-%2").arg(folder).arg(app);
                break;
            case 4:
                entries << QStringLiteral("type:") + QStringList{"npm", "pip", "cache", "none"}[random() % 4];
                break;
            case 5:
                entries << QStringLiteral("group:") + exclusionTitle(allCleanGroups[random() % allCleanGroups.size()]);
                break;
            default:
                entries << QStringLiteral("%1/other-%2").arg(folder).arg(app);
                break;
            }
        }
        return entries;
    }

    // The removal's rule for each candidate, with the list and the
    // whitelist as they are now.
    QStringList expectedShown() {
        const QSet<QString> entries = workspace().exclusions();
        QStringList paths;
        for (const QString& entry : entries)
            if (entry.startsWith(u'/')) paths << entry;
        QStringList shown;
        for (const CleanCandidate& candidate : report.candidates) {
            const CleanRule& rule = candidate.rule;
            if (entries.contains(QStringLiteral("group:") + exclusionTitle(rule.group))) continue;
            if (rule.type && entries.contains(QStringLiteral("type:") + *rule.type)) continue;
            if (!std::holds_alternative<CleanRule::SystemLogs>(rule.validation) &&
                CleanScanner::isProtected(rule.url, paths))
                continue;
            shown << rule.url;
        }
        return shown;
    }

    QStringList shown() { return urlsInOrder(CleanActions::cleanCandidates(workspace(), report)); }

    testsupport::ScopedEnvironment environment{"HOME"};
    CleanReport report;
};

TEST_F(KeptExclusionFilterTest, HidesWhatTheRemovalsRuleKeepsAndFollowsEveryChangeOfTheListOrTheWhitelist) {
    QStringList seen;
    const auto check = [&](const char* step) {
        const QStringList expected = expectedShown();
        EXPECT_EQ(shown(), expected) << step;
        // Asked again with nothing changed: the kept filter's answer.
        EXPECT_EQ(shown(), expected) << step << ", asked again";
        EXPECT_NE(expected, seen) << step << " changes what is shown";
        EXPECT_LT(expected.size(), report.candidates.size()) << step;
        seen = expected;
    };
    workspace().setExclusions(generatedList(12, 1));
    check("a list stored here");
    workspace().setExclusions(generatedList(12, 2));
    check("another list stored here");

    testsupport::writeFile(TirnWhitelist::url(), "~/work/kept-one\n~/.cache/app-1*\n");
    check("a whitelist written");
    testsupport::writeFile(TirnWhitelist::url(), "~/work/kept-t*o\n");
    check("the whitelist written again");

    QFile::remove(TirnWhitelist::url());
    check("the whitelist removed");

    // Another window's change, straight into the file.
    QStringList third = generatedList(12, 3).values();
    third.sort();
    const QString json = ExclusionText::encode(third);
    ASSERT_TRUE(platform::replaceFile(
        settingsFile(), QJsonDocument(QJsonObject{{QStringLiteral("excludedPaths"), json}}).toJson()));
    check("a list written by another window");
    workspace().setExclusions(generatedList(400, 4));
    check("a long list");

    // Worked out beside a scan's walk, then taken.
    workspace().setExclusions(generatedList(12, 5));
    prepareExclusionFilter(workspace().exclusionJSON());
    BackgroundWork::pool().waitForDone();
    check("a list worked out in the background");
    // Worked out in the background for a whitelist that changed since.
    workspace().setExclusions(generatedList(12, 6));
    prepareExclusionFilter(workspace().exclusionJSON());
    BackgroundWork::pool().waitForDone();
    testsupport::writeFile(TirnWhitelist::url(), "~/work/kept-one\n~/.cache/app-1*\n~/Library/Caches/app-2*\n");
    check("a whitelist written after the list was worked out");

    // Changed in a way its size and time do not show, as a change of mode
    // that makes it readable or a copy that keeps the time does: the same
    // file, as long, its time put back.
    const std::optional<platform::FileStamp> before = platform::fileStamp(TirnWhitelist::url());
    ASSERT_TRUE(before);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // past the file clock's tick
    QFile whitelist(TirnWhitelist::url());
    ASSERT_TRUE(whitelist.open(QIODevice::WriteOnly | QIODevice::Truncate));
    whitelist.write("~/work/kept-two\n~/.cache/app-4*\n~/Library/Caches/app-5*\n");
    whitelist.close();
    const std::int64_t modified = before->modifiedNanoseconds;
    const timespec times[2] = {{0, UTIME_OMIT}, {modified / 1'000'000'000, modified % 1'000'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(TirnWhitelist::url()).constData(), times, 0), 0);
    ASSERT_EQ(platform::fileStamp(TirnWhitelist::url()), before);
    check("a whitelist changed with its size and time kept");
}

}  // namespace
