#pragma once

#include "workspace/binding.h"
#include "workspace/user_defaults.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

template <typename Enum>
std::optional<Enum> fromRaw(const QString& raw);

// How a setting's type is kept in the defaults. `decode` gives none for a
// stored value that is not a valid value of the type: the reader then gives
// the setting's default.
template <typename T>
struct SettingCodec;

template <>
struct SettingCodec<bool> {
    static std::optional<bool> decode(const QVariant& stored) {
        if (stored.typeId() != QMetaType::Bool) return std::nullopt;
        return stored.toBool();
    }
    static QVariant encode(bool value) { return value; }
};

template <>
struct SettingCodec<int> {
    static std::optional<int> decode(const QVariant& stored) {
        switch (stored.typeId()) {
        case QMetaType::Int:
            return stored.toInt();
        case QMetaType::LongLong: {
            const qlonglong whole = stored.toLongLong();
            if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max()) return std::nullopt;
            return static_cast<int>(whole);
        }
        default:
            return std::nullopt;
        }
    }
    static QVariant encode(int value) { return value; }
};

template <>
struct SettingCodec<QString> {
    static std::optional<QString> decode(const QVariant& stored) {
        if (stored.typeId() != QMetaType::QString) return std::nullopt;
        return stored.toString();
    }
    static QVariant encode(const QString& value) { return value; }
};

// Enumerations are kept by their raw value.
template <typename T>
requires std::is_enum_v<T>
struct SettingCodec<T> {
    static std::optional<T> decode(const QVariant& stored) {
        if (stored.typeId() != QMetaType::QString) return std::nullopt;
        return fromRaw<T>(stored.toString());
    }
    static QVariant encode(T value) { return rawValue(value); }
};

// A value kept in the defaults under a fixed key. Reading gives the stored
// value, or the default when the key is absent or holds no valid value;
// writing stores at once. Nothing is cached: every reader of the key sees
// every write.
template <typename T>
class StoredSetting {
public:
    StoredSetting(UserDefaults& defaults, QString key, T defaultValue)
        : defaults_(defaults), key_(std::move(key)), default_(std::move(defaultValue)) {}
    StoredSetting(const StoredSetting&) = delete;
    StoredSetting& operator=(const StoredSetting&) = delete;

    T operator()() const {
        const QVariant stored = defaults_.value(key_);
        if (!stored.isValid()) return default_;
        return SettingCodec<T>::decode(stored).value_or(default_);
    }

    void set(const T& value) { defaults_.setValue(key_, SettingCodec<T>::encode(value)); }

    const QString& key() const { return key_; }
    const T& defaultValue() const { return default_; }
    UserDefaults& defaults() const { return defaults_; }

    // A binding to this setting, for a view that edits a value it does not own.
    Binding<T> binding() const {
        UserDefaults* defaults = &defaults_;
        const QString key = key_;
        const T fallback = default_;
        Binding<T> result;
        result.get = [defaults, key, fallback] {
            const QVariant stored = defaults->value(key);
            if (!stored.isValid()) return fallback;
            return SettingCodec<T>::decode(stored).value_or(fallback);
        };
        result.set = [defaults, key](const T& value) { defaults->setValue(key, SettingCodec<T>::encode(value)); };
        result.observe = [defaults, key](QObject* context, std::function<void()> onChange) {
            QObject::connect(defaults, &UserDefaults::changed, context, [key, onChange](const QString& changed) {
                if (changed == key) onChange();
            });
        };
        return result;
    }

private:
    UserDefaults& defaults_;
    QString key_;
    T default_;
};
