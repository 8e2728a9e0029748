#pragma once

#include "clean/review/exclusion_filter.h"

#include <QString>

#include <memory>

// The exclusion filter of the stored exclusion list, kept between calls:
// working out a long "Never clean" list (its link spellings each take a
// look at the disk) at every click of the Clean views made them slow. It is
// worked out again whenever anything it was made from may differ: the
// stored list's text (`exclusionText`, as the setting holds it), the
// whitelist file's stamp, the home as HOME gives it, and the protected
// patterns; so it hides what a filter worked out now would. A link changed
// on disk with none of these is seen at the next change of either file; the
// removal spells the links afresh when it starts, so what it keeps does not
// wait for that. GUI thread only.
std::shared_ptr<const ExclusionFilter> keptExclusionFilter(const QString& exclusionText);
