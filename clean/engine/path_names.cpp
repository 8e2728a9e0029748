/*
 * Takes a path's extension from the text of its last component, without touching the disk.
 */
#include "clean/engine/path_names.h"

#include "services/storage.h"

namespace CleanScanner {

QString pathExtension(const QString& path) {
    const QString name = Storage::lastPathComponent(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // -1 means no dot, 0 a leading one.
    if (dot <= 0) return {};
    return name.mid(dot + 1);
}

}  // namespace CleanScanner
