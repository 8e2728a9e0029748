#pragma once

// Small tests that the search for data of removed applications owns and
// the cache catalogue reuses.

#include <QString>

namespace CleanScanner {

// Whether data named by `identifier` belongs to the system or to a tool
// that keeps secrets, input settings or this program's own state, so that
// it is never offered: judged by its prefix and by words anywhere in it,
// without regard to case.
bool protectedIdentifier(const QString& identifier);

// Whether the item at `path` (not followed when it is a link) was last
// changed strictly more than `days` days ago. False when its date cannot be
// read: an unknown age keeps the item.
bool old(const QString& path, double days);

}  // namespace CleanScanner
