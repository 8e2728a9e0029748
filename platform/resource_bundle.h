#pragma once

#include <QString>

namespace platform {

// The folder "Velmoret_Velmoret.bundle" beside the running executable: the
// fonts, the app mark and the folder-notes catalogue live there.
QString resourceBundlePath();

// The file NAME.EXTENSION of the bundle, or an empty string when the bundle
// holds no such file.
QString resourceFile(const QString& name, const QString& extension);

}  // namespace platform
