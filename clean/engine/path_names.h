#pragma once

#include <QString>

namespace CleanScanner {

// The part of a path's last component after its final ".", or empty:
// "Tool.app" gives "app"; "Tools", ".hidden" and "name." give "".
QString pathExtension(const QString& path);

}  // namespace CleanScanner
