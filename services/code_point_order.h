#pragma once

#include <QString>
#include <QStringView>

// Texts in the plain ascending order of their Unicode scalar values, which
// no locale changes. QString's own comparison works on UTF-16 units, which
// puts characters beyond the Basic Multilingual Plane before U+E000..U+FFFF.
namespace CodePointOrder {

// -1, 0 or 1.
int compare(QStringView lhs, QStringView rhs);
inline bool less(QStringView lhs, QStringView rhs) { return compare(lhs, rhs) < 0; }

// The same order over the composed (NFC) forms, so that a name stored
// decomposed sorts with, and equals, the same name composed.
int compareComposed(const QString& lhs, const QString& rhs);
inline bool lessComposed(const QString& lhs, const QString& rhs) { return compareComposed(lhs, rhs) < 0; }

}  // namespace CodePointOrder
