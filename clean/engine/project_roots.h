#pragma once

#include <QStringList>

namespace CleanScanner {

// The 15 home-relative folders where projects are looked for, in the order
// the scan walks them: one discovery location each.
const QStringList& projectRoots();

}  // namespace CleanScanner
