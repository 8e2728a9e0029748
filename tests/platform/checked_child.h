#pragma once

#include <QString>

namespace testsupport {

// The environment variable that tells a child run of a test executable which
// case to play; child tests skip when it is not set.
inline constexpr char kCheckedChildMode[] = "VELMORET_CHECKED_CHILD";

// Runs this test executable again, only the tests that `filter` selects,
// with `mode` in kCheckedChildMode, under ThreadSanitizer with the options
// and the suppressions of the project's thread-checked suite; what the child
// wrote on both outputs.
QString runCheckedChild(const QString& filter, const QByteArray& mode);

}  // namespace testsupport
