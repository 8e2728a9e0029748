#include "clean/engine/clean_probes.h"

// The state of this branch only: the probes are written on branches of
// their own, and until they are merged each location reports an empty
// record, so a scan here finds nothing but still runs every stage. This file
// leaves the tree when the probe files arrive.

namespace CleanScanner::Probes {

void appCaches(Discovery&) {}
void developer(Discovery&) {}
void leftovers(Discovery&, const QList<CleanActiveApp>&) {}
void systemAndManaged(Discovery&) {}
void trash(Discovery&) {}
void installers(Discovery&) {}
void discoverProjects(Discovery&, const QString&) {}

}  // namespace CleanScanner::Probes
