#pragma once

#include <QString>

#include <optional>

// The state of one check box: what the page's selection says of an item or
// of a group of items.
enum class SelectionState { unchecked, mixed, checked, unavailable };

// What a selection button announces as its value: "Unselected", "Partly
// selected", "Selected", "Unavailable", and nothing for a button with no state.
QString accessibilityValue(std::optional<SelectionState> state);
