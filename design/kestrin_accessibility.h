#pragma once

namespace Kestrin {

// Registers, once per process, what accessibility is told about the design's
// own views: selection buttons (label, value by state, the selected trait),
// texts (plain, or a heading), and the decorations that say nothing of their
// own (selection marks, the stage's cube).
void installAccessibility();

}  // namespace Kestrin
