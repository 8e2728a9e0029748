// libFuzzer entry for the "Never clean" list's own JSON reader and writer,
// held to Qt's JSON document on the same text: the same strings or the same
// refusal, and the same compact text written back. The bytes are read both
// as UTF-8 and as UTF-16, so that unpaired surrogates reach the reader too.

#include "tests/fuzz/fuzz_input.h"
#include "tests/support/qt_json_strings.h"
#include "workspace/exclusion_text.h"

#include <cstdlib>

namespace {

void compare(const QString& text) {
    const std::optional<QStringList> qt = testsupport::qtStringArray(text);
    const std::optional<ExclusionText::Entries> ours = ExclusionText::decode(text);
    if (ours.has_value() != qt.has_value()) std::abort();
    if (!qt) return;
    if (ours->toList() != *qt) std::abort();
    if (ExclusionText::encode(*ours) != testsupport::qtCompactArray(*qt)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    compare(fuzz::text(data, size));
    compare(QString(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2)));
    return 0;
}
