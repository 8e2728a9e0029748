#pragma once

#include <QString>

#include <cstdint>

namespace ByteCount {

// A byte count as the file manager writes it: decimal units, "Zero KB",
// "1 byte", "999 bytes", "1 KB", "1.5 MB", "1.23 GB". Every size the system
// shows or logs goes through it.
QString file(std::int64_t bytes);

}  // namespace ByteCount
