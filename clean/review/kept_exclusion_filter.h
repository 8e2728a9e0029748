#pragma once

#include "clean/review/exclusion_filter.h"

#include <QString>

#include <memory>

// The exclusion filter of the stored exclusion list, kept between calls:
// working out a long "Never clean" list (its link spellings each take a
// look at the disk) at every click of the Clean views made them slow. It is
// worked out again whenever anything it was made from may differ: the
// stored list's text (`exclusionText`, as the setting holds it), the
// whitelist file's stamp and change time, the home as HOME gives it, and the
// protected patterns; so it hides what a filter worked out now would. A link
// changed on disk with none of these is seen at the next change of either
// file; the removal spells the links afresh when it starts, so what it keeps
// does not wait for that. GUI thread only.
std::shared_ptr<const ExclusionFilter> keptExclusionFilter(const QString& exclusionText);

// Starts working out, on the background pool, the filter that
// keptExclusionFilter will need for `exclusionText` unless it is kept
// already: a scan calls it as it starts, so that the list is worked out
// while the disk is walked rather than when the report arrives. The next
// keptExclusionFilter takes it when nothing it was made from has changed
// since, waiting for it to end if it has begun; otherwise it is dropped.
void prepareExclusionFilter(const QString& exclusionText);
