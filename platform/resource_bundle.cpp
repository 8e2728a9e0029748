/*
 * Builds paths from the executable's folder, so a QCoreApplication must exist first.
 */
#include "platform/resource_bundle.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace platform {

QString resourceBundlePath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Velmoret_Velmoret.bundle");
}

QString resourceFile(const QString& name, const QString& extension) {
    const QString path = resourceBundlePath() + u'/' + name + u'.' + extension;
    // A folder of that name also gives an empty string.
    return QFileInfo(path).isFile() ? path : QString();
}

}  // namespace platform
