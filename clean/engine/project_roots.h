#pragma once

#include <QString>
#include <QStringList>

namespace CleanScanner {

// The 15 home-relative folders where projects are looked for, in the order
// the scan walks them: one discovery location each.
const QStringList& projectRoots();

// The real folders that the location of `root` (an entry of projectRoots())
// walks, as absolute paths spelt as the disk spells them: the folders whose
// home-relative path equals `root` without regard to case, since the names
// are those of a disk that ignores case. A folder spelt exactly like another
// entry belongs to that entry's location, any other to the first entry that
// matches it, so each folder is walked by one location only.
QStringList projectRootFolders(const QString& root);

// Whether `path` lies inside one of the project roots under the home
// folder, the roots' names compared without regard to case.
bool liesUnderAProjectRoot(const QString& path);

}  // namespace CleanScanner
