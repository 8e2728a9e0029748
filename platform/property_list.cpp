#include "platform/property_list.h"
#include "platform/file_name.h"

#include "platform/property_list_formats.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

namespace platform {

namespace {

const QDateTime& referenceDate() {
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return reference;
}

// A file descriptor closed on every way out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool startsWithMarkup(QByteArrayView data) {
    // A byte-order mark means text written by an editor or a system tool,
    // which is XML as often as it is old-style; let the XML reader try.
    if (data.startsWith("\xEF\xBB\xBF") || data.startsWith("\xFE\xFF") || data.startsWith("\xFF\xFE")) return true;
    for (const char c : data) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        return c == '<';
    }
    return false;
}

}  // namespace

QDateTime PlistDate::toDateTime() const {
    if (!std::isfinite(secondsSinceReference)) return {};
    return referenceDate().addMSecs(static_cast<qint64>(std::llround(secondsSinceReference * 1000.0)));
}

std::optional<bool> PlistValue::boolean() const {
    if (const bool* value = std::get_if<bool>(&data)) return *value;
    return std::nullopt;
}

std::optional<std::int64_t> PlistValue::integer() const {
    if (const std::int64_t* value = std::get_if<std::int64_t>(&data)) return *value;
    return std::nullopt;
}

const PlistValue* PlistValue::value(QStringView key) const {
    const PlistDictionary* members = dictionary();
    if (!members) return nullptr;
    for (const PlistMember& member : *members) {
        if (member.key == key) return &member.value;
    }
    return nullptr;
}

std::optional<QString> PlistValue::stringValue(QStringView key) const {
    const PlistValue* member = value(key);
    if (!member || !member->string()) return std::nullopt;
    return *member->string();
}

bool operator==(const PlistValue& lhs, const PlistValue& rhs) { return lhs.data == rhs.data; }
bool operator==(const PlistMember& lhs, const PlistMember& rhs) { return lhs.key == rhs.key && lhs.value == rhs.value; }

std::optional<PlistValue> parsePropertyList(QByteArrayView data, const PlistLimits& limits) {
    if (data.isEmpty() || data.size() > limits.maxBytes) return std::nullopt;
    if (data.startsWith("bplist")) return plist::parseBinary(data, limits);
    if (startsWithMarkup(data)) {
        if (auto value = plist::parseXml(data, limits)) return value;
    }
    return plist::parseOldStyle(data, limits);
}

std::optional<PlistValue> readPropertyListFile(const QString& path, const PlistLimits& limits) {
    // Non-blocking, so that a pipe placed where a property list belongs
    // cannot hold the caller; it is refused below as not a regular file.
    const FileDescriptor fd(::open(platform::fileNameBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limits.maxBytes) return std::nullopt;

    // Read to the end rather than trusting st_size: the file may be written
    // to while we read. One byte more than the limit shows it grew too big.
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(st.st_size) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > limits.maxBytes) return std::nullopt;
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, limits.maxBytes + 1));
        }
        const ssize_t got = ::read(fd.get(), bytes.data() + filled, static_cast<std::size_t>(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        filled += got;
    }
    if (filled > limits.maxBytes) return std::nullopt;
    bytes.truncate(filled);
    return parsePropertyList(bytes, limits);
}

namespace plist {

double secondsSinceReference(const QDateTime& dateTime) {
    return static_cast<double>(referenceDate().msecsTo(dateTime)) / 1000.0;
}

}  // namespace plist

}  // namespace platform
