/*
 * Checks the functions that decide what the list of applications shows: which apps appear, in what
 * order, what a press on a header does, and the texts of title, cells, empty list and row menu.
 * Records come from app() and exist only in memory; nothing is read from a bundle. Sizes, running
 * identifiers, the current time and the locale for dates are passed in by the tests, so the same
 * input gives the same rows and date texts. names() reduces a result to its order, which is what
 * the filter and sort tests compare.
 */
#include "pages/software/app_list.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The defaults describe an app that may be removed: a folder in Applications with an identity. An
// empty id leaves bundleID unset, which is not the same as an empty identifier. The identity is
// derived from the name, so records of different names are told apart.
AppRecord app(const QString& name, const QString& id = {}, const QString& location = QStringLiteral("Applications"),
              std::uint16_t kind = S_IFDIR) {
    AppRecord record;
    record.url = QStringLiteral("/Applications/") + name + QStringLiteral(".app");
    record.name = name;
    if (!id.isEmpty()) record.bundleID = id;
    record.version = QStringLiteral("1.0");
    record.location = location;
    record.identity = FileIdentity{1, static_cast<std::uint64_t>(qHash(name)), kind};
    return record;
}

QStringList names(const QList<AppRecord>& apps) {
    QStringList result;
    for (const AppRecord& record : apps) result << record.name;
    return result;
}

QDateTime day(int d) { return QDateTime(QDate(2026, 1, d), QTime(12, 0)); }

}  // namespace

TEST(AppListFilter, KeepsOnlyRemovableFoldersMatchingTheSearch) {
    AppRecord unidentified = app(QStringLiteral("NoIdentity"));
    unidentified.identity.reset();
    AppRecord own = app(QStringLiteral("Velmoret"));
    // Foo and Bar pass; each of the others fails one rule. Calculator is in System, Flat is a
    // regular file, one record has no identity, and the last is the program itself.
    const QList<AppRecord> inventory{
        app(QStringLiteral("Foo"), QStringLiteral("com.example.foo")),
        app(QStringLiteral("Calculator"), QStringLiteral("com.apple.calculator"), QStringLiteral("System")),
        app(QStringLiteral("Flat"), QStringLiteral("com.example.flat"), QStringLiteral("Applications"), S_IFREG),
        unidentified,
        own,
        app(QStringLiteral("Bar"), {}, QStringLiteral("User")),
    };
    // Apps are ruled out before the search counts: "flat" matches a name and "com." matches three
    // identifiers, yet a regular file and a System app stay hidden. Bar has no identifier and can
    // be found by name only.
    struct Case {
        QString search;
        QStringList expected;
    } cases[] = {
        {{}, {QStringLiteral("Bar"), QStringLiteral("Foo")}},
        {QStringLiteral("EXAMPLE.FO"), {QStringLiteral("Foo")}},  // bundle id, other case
        {QStringLiteral("ba"), {QStringLiteral("Bar")}},           // name, other case
        {QStringLiteral("com."), {QStringLiteral("Foo")}},         // no identifier: no match by it
        {QStringLiteral("flat"), {}},
        {QStringLiteral("zzz"), {}},
    };
    for (const Case& c : cases) {
        // The program's own path is given with a trailing slash, which its record does not have;
        // the two must still be recognised as the same bundle.
        const AppList::Query query{c.search, AppSort::name, true, own.url + u'/'};
        EXPECT_EQ(names(AppList::displayedApps(inventory, {}, query)), c.expected) << c.search.toStdString();
    }
    // The program's own bundle is still measured.
    EXPECT_TRUE(AppList::isMeasurable(own));
    // Measuring follows nearly the same rules as showing: a System app and a record without
    // identity are refused, and only the exclusion of the program itself is lifted.
    EXPECT_FALSE(AppList::isMeasurable(inventory[1]));
    EXPECT_FALSE(AppList::isMeasurable(unidentified));
}

TEST(AppListSort, ColumnsDirectionsAndNameTies) {
    AppRecord a = app(QStringLiteral("Alpha"));
    AppRecord b = app(QStringLiteral("beta"));
    AppRecord c = app(QStringLiteral("Gamma"));
    AppRecord d = app(QStringLiteral("Delta 10"));
    AppRecord e = app(QStringLiteral("Delta 9"));
    // Alpha, Gamma and Delta 9 have a last use; beta and Delta 10 have none. For the install date
    // just beta and Delta 10 are set. Both columns thus contain missing values that tie with each
    // other.
    a.lastUsed = day(3);
    c.lastUsed = day(5);
    e.lastUsed = day(4);
    b.installed = day(2);
    d.installed = day(1);
    const QList<AppRecord> inventory{a, b, c, d, e};
    // Bundle and data are added: Alpha has 100 + 0, beta 40 + 60 and Delta 10 has 500 + 1. Gamma
    // and Delta 9 are absent, which stands for not measured.
    const QHash<QString, AppFootprint> sizes{
        {a.url, {100, 0, false}},
        {b.url, {40, 60, false}},  // equal total to Alpha: name decides in both directions
        {d.url, {500, 1, true}},
    };
    // A missing size or date ranks below all known ones, so it comes last when descending and
    // first when ascending. Ties keep ascending name order in both directions: beta stays before
    // Delta 10 for either order of last use. Names compare without regard to case and by number,
    // which puts beta before Delta 9 and Delta 9 before Delta 10.
    struct Case {
        AppSort sort;
        bool ascending;
        QStringList expected;
    } cases[] = {
        {AppSort::name, true, {"Alpha", "beta", "Delta 9", "Delta 10", "Gamma"}},
        {AppSort::name, false, {"Gamma", "Delta 10", "Delta 9", "beta", "Alpha"}},
        {AppSort::size, false, {"Delta 10", "Alpha", "beta", "Delta 9", "Gamma"}},
        {AppSort::size, true, {"Delta 9", "Gamma", "Alpha", "beta", "Delta 10"}},
        {AppSort::used, false, {"Gamma", "Delta 9", "Alpha", "beta", "Delta 10"}},
        {AppSort::used, true, {"beta", "Delta 10", "Alpha", "Delta 9", "Gamma"}},
        {AppSort::installed, false, {"beta", "Delta 10", "Alpha", "Delta 9", "Gamma"}},
    };
    // The ranks are computed once from the same inventory that the queries below use; a record
    // missing from it would have no rank to sort by.
    const AppList::NameRanks ranks(inventory);
    for (const Case& tc : cases) {
        const AppList::Query query{{}, tc.sort, tc.ascending, {}};
        EXPECT_EQ(names(AppList::displayedApps(inventory, sizes, query)), tc.expected)
            << rawValue(tc.sort).toStdString() << tc.ascending;
        // Ranks worked out once give the same order as the collator.
        EXPECT_EQ(names(AppList::displayedApps(inventory, sizes, query, &ranks)), tc.expected);
    }
    // Nothing measured: Size leaves the list in name order.
    EXPECT_EQ(names(AppList::displayedApps(inventory, {}, {{}, AppSort::size, false, {}})),
              QStringList({"Alpha", "beta", "Delta 9", "Delta 10", "Gamma"}));
}

TEST(AppListSort, HeaderChoice) {
    struct Case {
        AppSort current;
        bool ascending;
        AppSort pressed;
        AppSort sort;
        bool expectedAscending;
    } cases[] = {
        {AppSort::size, false, AppSort::size, AppSort::size, true},
        {AppSort::size, true, AppSort::size, AppSort::size, false},
        {AppSort::size, false, AppSort::name, AppSort::name, true},
        {AppSort::name, true, AppSort::used, AppSort::used, false},
        {AppSort::used, false, AppSort::used, AppSort::used, true},
        {AppSort::installed, true, AppSort::size, AppSort::size, false},
        {AppSort::name, false, AppSort::name, AppSort::name, true},
    };
    // Pressing the current column flips its direction. Another column starts with its own default
    // whatever the direction was before: names ascending, size and last use descending.
    for (const Case& c : cases) {
        const auto [sort, ascending] = AppList::chooseSort(c.current, c.ascending, c.pressed);
        EXPECT_EQ(sort, c.sort);
        EXPECT_EQ(ascending, c.expectedAscending) << rawValue(c.current).toStdString() << "->"
                                                  << rawValue(c.pressed).toStdString();
    }
}

TEST(AppListTexts, TitleSumsBundlesOfDisplayedAppsOnly) {
    const AppRecord a = app(QStringLiteral("A"));
    const AppRecord b = app(QStringLiteral("B"));
    const AppRecord c = app(QStringLiteral("C"));
    EXPECT_EQ(AppList::title({a, b}, {}), QStringLiteral("Applications · 2"));
    // The measured app has data but a bundle of 0, so there is no total to show and the title
    // stays with the count.
    EXPECT_EQ(AppList::title({a}, {{a.url, {0, 5000000, false}}}), QStringLiteral("Applications · 1"));
    // Only bundles of the listed apps count: 1500000 + 500000 makes 2 MB. The 900 MB of data of
    // the first app and the 7 MB bundle of the third, which is not in the list, are ignored.
    EXPECT_EQ(AppList::title({a, b}, {{a.url, {1500000, 900000000, false}}, {b.url, {500000, 0, true}},
                                      {c.url, {7000000, 0, false}}}),
              QStringLiteral("Applications · 2 · 2 MB"));
    EXPECT_EQ(AppList::title({}, {}), QStringLiteral("Applications · 0"));
}

TEST(AppListTexts, SizeCells) {
    // No footprint yet gives an ellipsis, a measured zero gives a dash. The third member of the
    // footprint adds a plus to the bundle cell, but not to a dash and not to the data cell.
    struct Case {
        std::optional<AppFootprint> footprint;
        QString bundle;
        QString data;
    } cases[] = {
        {std::nullopt, "…", "…"},
        {AppFootprint{0, 0, false}, "–", "–"},
        {AppFootprint{0, 0, true}, "–", "–"},
        {AppFootprint{2000000000, 1500000, true}, "2 GB+", "1.5 MB"},
        {AppFootprint{1, 999, false}, "1 byte", "999 bytes"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppList::bundleText(c.footprint), c.bundle);
        EXPECT_EQ(AppList::dataText(c.footprint), c.data);
    }
}

TEST(AppListTexts, DatesAndEmptyTexts) {
    // A fixed locale keeps month names and their order independent of the machine the test runs
    // on.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    AppRecord running = app(QStringLiteral("Run"), QStringLiteral("com.example.run"));
    running.lastUsed = day(1);
    AppRecord idle = app(QStringLiteral("Idle"), QStringLiteral("com.example.idle"));
    const QSet<QString> active{QStringLiteral("com.example.run")};
    // Both days are taken at noon, so day(1) is exactly 24 hours earlier and reads as yesterday.
    const QDateTime now = day(2);
    // A running app is reported as open although it has a date. The same record falls back to that
    // date below, when the set of running identifiers is empty.
    EXPECT_EQ(AppList::lastOpenedText(running, active, now, us), QStringLiteral("Open now"));
    EXPECT_EQ(AppList::lastOpenedText(idle, active, now, us), QStringLiteral("Unknown"));
    idle.lastUsed = day(1);
    EXPECT_EQ(AppList::lastOpenedText(idle, active, now, us), QStringLiteral("yesterday"));
    EXPECT_EQ(AppList::lastOpenedText(running, {}, now, us), QStringLiteral("yesterday"));

    EXPECT_EQ(AppList::addedText(idle, us), QStringLiteral("–"));
    idle.installed = QDateTime(QDate(2026, 12, 16), QTime(9, 0));
    EXPECT_EQ(AppList::addedText(idle, us), QStringLiteral("Dec 16, 2026"));

    // Loading takes precedence over the search text: with the list still unread, nothing can be
    // said about matches yet.
    EXPECT_EQ(AppList::emptyText(true, QStringLiteral("x")), QStringLiteral("Reading applications…"));
    EXPECT_EQ(AppList::emptyText(false, QStringLiteral("Fo")),
              QStringLiteral("No app matches “Fo”. Try the bundle identifier, such as com.example.app."));
    EXPECT_EQ(AppList::emptyText(false, {}),
              QStringLiteral("No removable applications found in /Applications or ~/Applications."));
}

TEST(AppListRowMenu, RevealStaysEnabledWhileAJobRuns) {
    const AppRecord foo = app(QStringLiteral("Foo"));
    // Both states run through the same checks. The expected value of the two removals is !busy, so
    // they are enabled in the first round and disabled in the second, while revealing a file does
    // not conflict with a job.
    for (const bool busy : {false, true}) {
        const QList<AppList::RowMenuItem> items = AppList::appRowMenu(foo, busy);
        // A different count ends the test before the fixed indexes below are used.
        ASSERT_EQ(items.size(), 3);
        EXPECT_EQ(items[0].title, QStringLiteral("Reveal in Finder"));
        EXPECT_EQ(items[1].title, QStringLiteral("Remove App…"));
        EXPECT_EQ(items[2].title, QStringLiteral("Remove Data, Keep App…"));
        EXPECT_TRUE(items[0].enabled);
        EXPECT_FALSE(items[0].destructive);
        EXPECT_EQ(items[1].enabled, !busy);
        EXPECT_EQ(items[2].enabled, !busy);
        EXPECT_TRUE(items[1].destructive && items[2].destructive);
    }
}
