#pragma once

namespace Kestrin {

// Registers, once per process, what accessibility is told about selection
// buttons (label, value by state, the selected trait) and that marks say
// nothing of their own.
void installSelectionAccessibility();

}  // namespace Kestrin
