#pragma once

#include <QString>

namespace FinderOrder {

// The file manager's name order: numbers by value ("file2" before
// "file10"), letters without regard to case; ties broken with case, then by
// code point, so the order is total. Negative, zero or positive.
int compare(const QString& lhs, const QString& rhs);

inline bool less(const QString& lhs, const QString& rhs) { return compare(lhs, rhs) < 0; }

}  // namespace FinderOrder
