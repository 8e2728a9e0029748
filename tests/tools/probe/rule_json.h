#pragma once

#include "clean/engine/clean_records.h"

#include <QString>

namespace probe {

// The name of a rule's last check, as the clean commands print it.
QString validationName(const CleanRule::Validation& validation);

}  // namespace probe
