#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace platform {

// Dates the file system keeps for an item, read without following links.
struct ItemDates {
    std::optional<QDateTime> added;    // when it was put in its folder
    std::optional<QDateTime> created;  // when it was made
};

// Each date is none where the file system keeps no such date or the item
// cannot be read.
ItemDates readItemDates(const QString& path);

// When the desktop's metadata index last saw the application at
// `bundlePath` used; none where there is no such index.
std::optional<QDateTime> applicationLastUsed(const QString& bundlePath);

}  // namespace platform
