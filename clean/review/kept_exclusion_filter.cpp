#include "clean/review/kept_exclusion_filter.h"

#include "clean/engine/removal_guards.h"
#include "platform/file_store.h"
#include "platform/home.h"
#include "platform/pooled_job.h"
#include "services/whitelist.h"
#include "workspace/background_work.h"
#include "workspace/workspace_state.h"

#include <atomic>
#include <future>
#include <optional>
#include <utility>

namespace {

// Two texts that share their characters are equal: the stored list's text
// is handed out shared until the file changes, and comparing a long list
// character by character at every click would cost what keeping it saves.
bool sameText(const QString& a, const QString& b) {
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// Everything a filter is worked out from, as it is now.
struct Sources {
    QString exclusionText;
    QString whitelistFile;
    std::optional<platform::FileStamp> whitelistStamp;
    // A file made readable by a new mode changes only this.
    std::optional<std::int64_t> whitelistChanged;
    QString givenHome;
    QStringList protectedPatterns;

    static Sources now(const QString& exclusionText) {
        Sources sources;
        sources.exclusionText = exclusionText;
        sources.whitelistFile = TirnWhitelist::url();
        // Taken before the file is read: a whitelist changed during the read
        // shows a stamp unlike this one at the next call.
        sources.whitelistStamp = platform::fileStamp(sources.whitelistFile);
        sources.whitelistChanged = platform::fileChangedNanoseconds(sources.whitelistFile);
        sources.givenHome = platform::givenHomePath();
        sources.protectedPatterns = CleanScanner::protectedPatterns();
        return sources;
    }

    bool operator==(const Sources& other) const {
        return sameText(exclusionText, other.exclusionText) && whitelistFile == other.whitelistFile &&
               whitelistStamp == other.whitelistStamp && whitelistChanged == other.whitelistChanged &&
               givenHome == other.givenHome && protectedPatterns == other.protectedPatterns;
    }
};

using Filter = std::shared_ptr<const ExclusionFilter>;

Filter workedOut(const Sources& sources) {
    return std::make_shared<const ExclusionFilter>(Workspace::exclusionsFromJSON(sources.exclusionText),
                                                   TirnWhitelist::patterns(), sources.protectedPatterns);
}

struct Kept {
    Sources sources;
    Filter filter;
};

// A filter being worked out on the pool. Taken only once its work has
// begun; before that the caller works it out itself and the job, when it
// gets its turn, does nothing.
struct Preparation {
    Sources sources;
    std::shared_future<Filter> filter;
    std::shared_ptr<std::atomic<int>> state;  // waiting, begun or dropped
};

enum : int { waiting, begun, dropped };

std::optional<Kept>& kept() {
    static std::optional<Kept> made;
    return made;
}

std::optional<Preparation>& preparation() {
    static std::optional<Preparation> made;
    return made;
}

}  // namespace

std::shared_ptr<const ExclusionFilter> keptExclusionFilter(const QString& exclusionText) {
    Sources now = Sources::now(exclusionText);
    if (kept() && kept()->sources == now) return kept()->filter;
    Filter filter;
    if (std::optional<Preparation>& prepared = preparation()) {
        int expected = waiting;
        const bool started = !prepared->state->compare_exchange_strong(expected, dropped) && expected == begun;
        if (started && prepared->sources == now) filter = prepared->filter.get();
        prepared.reset();
    }
    if (!filter) filter = workedOut(now);
    kept() = Kept{std::move(now), filter};
    return filter;
}

void prepareExclusionFilter(const QString& exclusionText) {
    Sources now = Sources::now(exclusionText);
    if (kept() && kept()->sources == now) return;
    if (preparation() && preparation()->sources == now) return;
    auto promise = std::make_shared<std::promise<Filter>>();
    auto state = std::make_shared<std::atomic<int>>(waiting);
    preparation() = Preparation{now, promise->get_future().share(), state};
    platform::startPooled(BackgroundWork::pool(), [sources = std::move(now), promise, state] {
        int expected = waiting;
        if (!state->compare_exchange_strong(expected, begun)) return;
        promise->set_value(workedOut(sources));
    });
}
