/*
 * Detaches mounted disk images and reports the whole pass as one outcome. ejectIdleImages() asks
 * hdiutil for a property list, parseAttachedImages() turns it into pairs of device and mount
 * point, and the loop detaches those that have both and are not protected by the whitelist. A
 * listing that fails or does not parse ends the task before anything is detached.
 */
#include "maintenance/task_behaviours.h"

#include "platform/property_list.h"
#include "services/storage.h"
#include "services/system_command.h"
#include "services/whitelist.h"

#include <algorithm>

namespace OptimizeTasks {

namespace {

// The value as an array whose every element is a dictionary, or null.
const platform::PlistArray* dictionaries(const platform::PlistValue* value) {
    if (!value) return nullptr;
    const platform::PlistArray* items = value->array();
    if (!items) return nullptr;
    // One element of another type rejects the whole array. An empty array passes, so a listing
    // without images gives an empty list and not a parse failure.
    const bool allDictionaries =
        std::all_of(items->begin(), items->end(), [](const platform::PlistValue& item) { return item.dictionary(); });
    return allDictionaries ? items : nullptr;
}

// Entities /dev/disk4 without a mount point and /dev/disk4s1 at /Volumes/Tool give device
// /dev/disk4 and mount point /Volumes/Tool. An image without usable entities keeps its defaults.
AttachedImage describe(const platform::PlistValue& image) {
    AttachedImage described;
    const platform::PlistArray* entities = dictionaries(image.value(u"system-entities"));
    if (!entities || entities->empty()) return described;
    for (const platform::PlistValue& entity : *entities) {
        if (auto mountPoint = entity.stringValue(u"mount-point")) {
            described.mountPoint = std::move(mountPoint);
            break;
        }
    }
    // The device of the image is its first entity's, whichever carries the
    // mount point.
    described.device = entities->front().stringValue(u"dev-entry");
    return described;
}

}  // namespace

std::optional<QList<AttachedImage>> parseAttachedImages(const QByteArray& listing) {
    const std::optional<platform::PlistValue> root = platform::parsePropertyList(listing);
    if (!root || !root->dictionary()) return std::nullopt;
    const platform::PlistArray* images = dictionaries(root->value(u"images"));
    if (!images) return std::nullopt;
    QList<AttachedImage> attached;
    for (const platform::PlistValue& image : *images) attached.append(describe(image));
    return attached;
}

OptimizeOutcome ejectIdleImages() {
    const QString tool = QStringLiteral("/usr/bin/hdiutil");
    const OptimizeOutcome unlisted = OptimizeOutcome::failed(QStringLiteral("Could not list disk images"));
    const auto listing = SystemCommand::run(tool, {QStringLiteral("info"), QStringLiteral("-plist")}, 5.0);
    if (listing.status != 0) return unlisted;
    const auto images = parseAttachedImages(listing.text.toUtf8());
    if (!images) return unlisted;

    const QStringList patterns = TirnWhitelist::patterns();
    QStringList ejected;
    int failures = 0;
    for (const AttachedImage& image : *images) {
        // The test for a missing mount point must come first, since the whitelist check
        // dereferences it.
        if (!image.mountPoint || TirnWhitelist::protects(*image.mountPoint, patterns)) continue;
        if (!image.device) continue;
        // Without a force option the system refuses to detach a volume in use.
        const auto detach = SystemCommand::run(tool, {QStringLiteral("detach"), *image.device}, 15.0);
        if (detach.status == 0)
            ejected.append(Storage::lastPathComponent(*image.mountPoint));
        else
            ++failures;
    }
    // One ejected image is enough for an applied outcome, even when others refused to detach.
    if (!ejected.isEmpty())
        return OptimizeOutcome::applied(QStringLiteral("Ejected ") + ejected.join(QStringLiteral(", ")));
    if (failures > 0) return OptimizeOutcome::skipped(QStringLiteral("Mounted disk images are in use"));
    return OptimizeOutcome::unchanged(QStringLiteral("No mounted disk images"));
}

}  // namespace OptimizeTasks
