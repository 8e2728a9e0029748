/*
 * Turns a selection state into the fixed English word a button announces; no state, or a value
 * outside the enum, gives a null string.
 */
#include "design/selection_state.h"

QString accessibilityValue(std::optional<SelectionState> state) {
    if (!state) return {};
    switch (*state) {
    case SelectionState::unchecked:
        return QStringLiteral("Unselected");
    case SelectionState::mixed:
        return QStringLiteral("Partly selected");
    case SelectionState::checked:
        return QStringLiteral("Selected");
    case SelectionState::unavailable:
        return QStringLiteral("Unavailable");
    }
    return {};
}
