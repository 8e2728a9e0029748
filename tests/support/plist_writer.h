#pragma once

#include "platform/property_list.h"

#include <QByteArray>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

// Small writers of property lists for test fixtures. The binary builder
// writes whole values for files that other software would write, and
// builds object by object the damaged ones (cycles, stray offsets) that no
// writer makes.
namespace testsupport {

class BinaryPlistBuilder {
public:
    explicit BinaryPlistBuilder(unsigned referenceSize = 1) : referenceSize_(referenceSize) {}

    // Adds an object whose encoded bytes come later (for containers that
    // refer to themselves); returns its reference.
    std::uint64_t reserve();
    void set(std::uint64_t reference, QByteArray encoded);
    std::uint64_t add(QByteArray encoded);

    // Adds a whole value tree and returns the reference of its root.
    std::uint64_t addValue(const platform::PlistValue& value);

    // Encoded objects.
    static QByteArray string(const QString& text);
    static QByteArray integer(std::int64_t value);
    QByteArray array(const std::vector<std::uint64_t>& items) const;
    QByteArray dictionary(const std::vector<std::uint64_t>& keys, const std::vector<std::uint64_t>& values) const;

    // Header, objects, offset table and trailer. An offset size of 0 picks
    // the smallest that holds every offset.
    QByteArray finish(std::uint64_t top, unsigned offsetSize = 0) const;

private:
    unsigned referenceSize_;
    std::vector<QByteArray> objects_;
};

// A dictionary value in the order given.
platform::PlistValue plistDict(std::initializer_list<std::pair<QString, platform::PlistValue>> members);

// The whole tree as one binary property list.
QByteArray encodeBinaryPlist(const platform::PlistValue& value);

// The whole tree as an XML property list, as the system's tools write it.
QByteArray encodeXmlPlist(const platform::PlistValue& value);

}  // namespace testsupport
