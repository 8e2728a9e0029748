#pragma once

#include "workspace/workspace_field.h"

#include <concepts>
#include <utility>

// What a view-state value tells when it changes.
class StateNotifier {
public:
    virtual void fieldChanged(WorkspaceField field) = 0;

protected:
    ~StateNotifier() = default;
};

// One property of the window's view state: a value that lives as long as the
// window, starts at its default, is never saved, and announces each change
// to its owner. Read with `state()`, written with `state.set(value)`, or
// changed in place with `state.mutate([](T& value) { ... })`. GUI thread only.
template <typename T>
class ViewState {
public:
    ViewState(StateNotifier& owner, WorkspaceField field, T initial)
        : owner_(owner), field_(field), value_(std::move(initial)) {}
    ViewState(const ViewState&) = delete;
    ViewState& operator=(const ViewState&) = delete;

    const T& operator()() const { return value_; }

    // Announces the change only when the value differs, where values of the
    // type can be compared; otherwise every write is a change.
    void set(T value) {
        if constexpr (std::equality_comparable<T>) {
            if (value == value_) return;
        }
        value_ = std::move(value);
        owner_.fieldChanged(field_);
    }

    template <typename Change>
    void mutate(Change&& change) {
        std::forward<Change>(change)(value_);
        owner_.fieldChanged(field_);
    }

    WorkspaceField field() const { return field_; }

private:
    StateNotifier& owner_;
    WorkspaceField field_;
    T value_;
};
