#pragma once

#include <QObject>

#include <functional>

// A read-write reference to a value owned elsewhere. `observe` lets the
// holder hear of changes made by the owner or by other holders; it may be
// empty for a value that only this holder changes.
template <typename T>
struct Binding {
    std::function<T()> get;
    std::function<void(const T&)> set;
    std::function<void(QObject* context, std::function<void()> onChange)> observe;

    T operator()() const { return get(); }
};
