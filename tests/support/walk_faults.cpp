/*
 * Installs a process-wide walk hook that fails the opening of one folder.
 */
#include "tests/support/walk_faults.h"

#include "platform/directory_walk.h"

#include <QFile>

namespace testsupport {

void failOpening(const QString& path, int error) {
    platform::testing::WalkFaults faults;
    // The path is compared in its native encoding, and zero lets other folders open normally.
    faults.openDirectory = [native = QFile::encodeName(path).toStdString(), error](std::string_view opened) {
        return opened == native ? error : 0;
    };
    platform::testing::setWalkFaults(faults);
}

}  // namespace testsupport
