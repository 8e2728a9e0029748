/*
 * Checks FinderOrder, which compares numbers inside names by value and letters without case, yet
 * still tells different spellings apart. The sign of compare is tested in both directions, and
 * less then serves as a sort predicate.
 */
#include "services/finder_order.h"

#include <QStringList>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

TEST(FinderOrder, ComparesNumbersByValueAndLettersWithoutCase) {
    struct Case {
        const char* lower;
        const char* higher;
    };
    const Case cases[] = {
        {"file2", "file10"},
        {"File2", "file10"},
        {"apple", "Banana"},
        {"a", "B"},
        {"x9y", "x10y"},
        {"photo 2", "photo 10"},
    };
    for (const Case& c : cases) {
        const QString lower = QString::fromUtf8(c.lower);
        const QString higher = QString::fromUtf8(c.higher);
        // Only the sign is checked here, so compare may return a number of any size.
        EXPECT_LT(FinderOrder::compare(lower, higher), 0) << c.lower << " < " << c.higher;
        EXPECT_GT(FinderOrder::compare(higher, lower), 0) << c.higher << " > " << c.lower;
    }
}

TEST(FinderOrder, IsTotalSoThatOnlyEqualTextsTie) {
    EXPECT_EQ(FinderOrder::compare(QStringLiteral("same"), QStringLiteral("same")), 0);
    EXPECT_NE(FinderOrder::compare(QStringLiteral("Readme"), QStringLiteral("readme")), 0);
    // Both numbers have the value 1, so the leading zero has to break the tie, just as case does
    // for Readme.
    EXPECT_NE(FinderOrder::compare(QStringLiteral("file01"), QStringLiteral("file1")), 0);
    // Both directions agree, so sorting is deterministic.
    EXPECT_EQ(FinderOrder::compare(QStringLiteral("Readme"), QStringLiteral("readme")),
              -FinderOrder::compare(QStringLiteral("readme"), QStringLiteral("Readme")));
}

TEST(FinderOrder, SortsAListLikeTheFileManager) {
    QStringList names{QStringLiteral("file10"), QStringLiteral("File2"), QStringLiteral("file1"),
                      QStringLiteral("beta"), QStringLiteral("Alpha")};
    // File2 lands between file1 and file10: the number decides before the capital letter does.
    std::stable_sort(names.begin(), names.end(), FinderOrder::less);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("file1"),
                                  QStringLiteral("File2"), QStringLiteral("file10")}));
}

}  // namespace
