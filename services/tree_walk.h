#pragma once

// The walk behind Storage::measure for a folder: the allocated bytes of the
// regular files in a tree. It starts on the calling thread; a tree that
// proves large is shared with a few helper threads, borrowed from the
// process's measuring threads (measuring_threads.h), each taking the rest of
// a folder another has begun. All of them spend the one budget, stop at the
// one deadline and at the calling job's cancellation, and count a file with
// several hard links once in the whole tree.

#include "services/storage.h"

#include <sys/stat.h>

#include <cstdint>

namespace Storage {

// The size of one regular file: allocated bytes, never the logical length,
// so a sparse file takes next to nothing. Linux reports no private
// (unshared) size for cloned blocks, so the allocated size also serves for
// exclusive measurements.
std::int64_t allocatedBytes(const struct stat& st);

struct TreeSize {
    std::int64_t bytes = 0;
    bool partial = false;
};

// Never on the GUI thread. `onError` hears of each folder that could not be
// read, from whichever thread met it, one call at a time, all before the
// walk returns.
TreeSize walkTree(const QString& path, Budget& budget, const MeasureErrorHandler& onError);

namespace testing {

// Makes every walk take `helpers` helpers from its first item and hand
// them work whenever it can, so that a small fixture is walked by several
// threads; 0 goes back to sharing only large trees.
void shareEveryWalk(int helpers);

}  // namespace testing

}  // namespace Storage
