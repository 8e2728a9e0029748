// libFuzzer entry for the bundle identifier and names read from an
// application's Info.plist and its InfoPlist.strings translation (the input
// holds both, split at "\n--\n"), and the reverse-DNS check the identifier
// then meets.

#include "platform/app_bundle.h"
#include "services/applications.h"
#include "tests/fuzz/fuzz_files.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [info, strings] = fuzz::split(fuzz::bytes(data, size));
    fuzz::write(QStringLiteral("Fuzz.app/Contents/Info.plist"), info);
    fuzz::write(QStringLiteral("Fuzz.app/Contents/Resources/en.lproj/InfoPlist.strings"), strings);
    const auto bundle = platform::AppBundle::open(fuzz::scratch() + QStringLiteral("/Fuzz.app"), {QStringLiteral("en")});
    if (!bundle) return 0;
    if (const auto identifier = bundle->identifier()) (void)Storage::isReverseDNS(*identifier);
    (void)bundle->localizedString(u"CFBundleName");
    (void)bundle->localizedString(u"CFBundleDisplayName");
    return 0;
}
