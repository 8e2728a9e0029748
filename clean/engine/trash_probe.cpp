#include "clean/engine/clean_probes.h"

#include "platform/trash.h"
#include "services/storage.h"

namespace CleanScanner::Probes {

// The user's Trash here is the desktop's home trash: its "files" folder holds
// the trashed items under the names the trash gave them, and only those are
// offered. The trashes of other volumes are not looked at.
void trash(Discovery& discovery) {
    const QStringList entries = discovery.children(FileURL{platform::homeTrashFilesPath()});
    for (const QString& entry : entries) {
        discovery.add(FileURL{entry}, Storage::lastPathComponent(entry), CleanGroup::trash, CleanSafety::review,
                      std::nullopt, QStringLiteral("Trash"), CleanRule::File{});
    }
}

}  // namespace CleanScanner::Probes
