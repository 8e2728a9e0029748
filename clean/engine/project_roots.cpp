#include "clean/engine/project_roots.h"

namespace CleanScanner {

const QStringList& projectRoots() {
    // Both spellings of "Workspace": on a case-sensitive file system they
    // are two folders.
    static const QStringList roots{
        QStringLiteral("Sites"),
        QStringLiteral("Developer"),
        QStringLiteral("Projects"),
        QStringLiteral("GitHub"),
        QStringLiteral("dev"),
        QStringLiteral("Code"),
        QStringLiteral("Documents/Codex"),
        QStringLiteral("www"),
        QStringLiteral("Workspace"),
        QStringLiteral("Repos"),
        QStringLiteral("Development"),
        QStringLiteral("workspace"),
        QStringLiteral("src"),
        QStringLiteral("Documents/GitHub"),
        QStringLiteral("Documents/Projects"),
    };
    return roots;
}

}  // namespace CleanScanner
