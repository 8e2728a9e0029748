/*
 * Measures what an application takes on disk, either as two totals or as one entry per data place
 * for a removal list. Both functions take their places from appDataPaths and pass a single budget
 * through the successive data measurements, so places early in the list are served first.
 */
#include "services/applications.h"

#include "platform/cancellation.h"
#include "platform/clock.h"

namespace Storage {

namespace {

constexpr std::int64_t kFootprintFiles = 180000;
constexpr double kFootprintSeconds = 1.5;
constexpr std::int64_t kLeftoverFiles = 160000;
constexpr double kLeftoverSeconds = 12.0;

}  // namespace

AppFootprint appFootprint(const AppRecord& app, const QList<AppRecord>& installed) {
    // Every budget and list here belongs to this call alone, so several
    // footprints can be measured at once.
    Budget bundleBudget = Budget::make(kFootprintFiles, kFootprintSeconds);
    const auto bundle = measure(app.url, QStringLiteral("Application"), bundleBudget);

    // A second budget, so that a large bundle cannot use up what the data places need.
    Budget dataBudget = Budget::make(kFootprintFiles, kFootprintSeconds);
    AppFootprint footprint;
    bool placePartial = false;
    for (const AppDataPlace& place : appDataPaths(app, installed)) {
        const auto entry = measure(place.url, place.group, dataBudget);
        // A place without a measurement adds nothing and does not by itself make the result
        // partial.
        if (!entry) continue;
        footprint.data += entry->bytes;
        placePartial = placePartial || entry->partial;
    }
    footprint.bundle = bundle ? bundle->bytes : 0;
    // A missing bundle counts as partial, since its 0 is not a real size. The budget is tested
    // besides the entries because places reached after it ran out may leave no entry to carry the
    // flag.
    footprint.partial = !bundle || bundle->partial || dataBudget.files <= 0 ||
                        platform::uptime() >= dataBudget.deadline || platform::isCurrentJobCancelled() || placePartial;
    return footprint;
}

QList<DiskEntry> appLeftovers(const AppRecord& app, const QList<AppRecord>& installed) {
    Budget budget = Budget::make(kLeftoverFiles, kLeftoverSeconds);
    QList<DiskEntry> entries;
    for (const AppDataPlace& place : appDataPaths(app, installed)) {
        auto entry = measure(place.url, place.group, budget);
        if (!entry) continue;
        entry->preselected = place.disposable;
        entries.append(std::move(*entry));
    }
    return entries;
}

}  // namespace Storage
