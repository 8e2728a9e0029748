/*
 * Checks that strings are ordered by Unicode scalar value, and that the composed variants of the
 * functions treat two spellings of one character as equal.
 */
#include "services/code_point_order.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePointOrder, OrdersScalarValuesNotUtf16Units) {
    struct Case {
        QString lower;
        QString higher;
    };
    const Case cases[] = {
        // U+E000 is below U+1F600, though its UTF-16 unit is above the surrogate.
        {QString(QChar(0xE000)), QString::fromUcs4(U"\U0001F600")},
        {QStringLiteral("/u/a"), QStringLiteral("/u/a/b")},
        {QStringLiteral("B"), QStringLiteral("a")},
        {QString(), QStringLiteral("a")},
    };
    // Each pair is tried both ways and must give exactly -1 and 1, not just the right sign.
    for (const Case& c : cases) {
        EXPECT_EQ(CodePointOrder::compare(c.lower, c.higher), -1) << c.lower.toStdString();
        EXPECT_EQ(CodePointOrder::compare(c.higher, c.lower), 1) << c.higher.toStdString();
        EXPECT_TRUE(CodePointOrder::less(c.lower, c.higher));
    }
    EXPECT_EQ(CodePointOrder::compare(QStringLiteral("x"), QStringLiteral("x")), 0);
}

TEST(CodePointOrder, TheComposedOrderTakesBothSpellingsAsOne) {
    const QString composed = QStringLiteral("caf\u00E9");
    const QString decomposed = QStringLiteral("cafe\u0301");
    // The plain order keeps them apart, since U+00E9 is one code point and the other spelling is e
    // followed by U+0301.
    EXPECT_NE(CodePointOrder::compare(composed, decomposed), 0);
    EXPECT_EQ(CodePointOrder::compareComposed(composed, decomposed), 0);
    EXPECT_TRUE(CodePointOrder::lessComposed(decomposed, QStringLiteral("caf\u00E9s")));
}

}  // namespace
