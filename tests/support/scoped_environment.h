#pragma once

#include <QByteArray>
#include <QList>

#include <initializer_list>
#include <optional>

namespace testsupport {

// Remembers environment variables and puts them back, set or unset as they
// were, when it goes out of scope, so one test's settings never leak into
// the next.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(std::initializer_list<const char*> names);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const char* name, const QByteArray& value);
    void unset(const char* name);

private:
    struct Saved {
        QByteArray name;
        std::optional<QByteArray> value;
    };
    QList<Saved> saved_;
};

}  // namespace testsupport
