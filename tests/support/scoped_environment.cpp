/*
 * Saves the named variables on construction and writes them back on destruction; set and unset
 * change the environment directly, so only names given to the constructor are restored.
 */
#include "tests/support/scoped_environment.h"

#include <QtGlobal>

namespace testsupport {

ScopedEnvironment::ScopedEnvironment(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        // A variable set to nothing differs from an unset one, and qgetenv alone would not tell
        // them apart.
        saved_.append({QByteArray(name), qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                                        : std::nullopt});
    }
}

ScopedEnvironment::~ScopedEnvironment() {
    for (const Saved& entry : saved_) {
        if (entry.value)
            qputenv(entry.name.constData(), *entry.value);
        else
            qunsetenv(entry.name.constData());
    }
}

void ScopedEnvironment::set(const char* name, const QByteArray& value) { qputenv(name, value); }

void ScopedEnvironment::unset(const char* name) { qunsetenv(name); }

}  // namespace testsupport
