#include "clean/review/kept_exclusion_filter.h"

#include "clean/engine/removal_guards.h"
#include "platform/file_store.h"
#include "platform/home.h"
#include "services/whitelist.h"
#include "workspace/workspace_state.h"

#include <optional>
#include <utility>

namespace {

// Two texts that share their characters are equal: the stored list's text
// is handed out shared until the file changes, and comparing a long list
// character by character at every click would cost what keeping it saves.
bool sameText(const QString& a, const QString& b) {
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

struct Sources {
    QString exclusionText;
    QString whitelistFile;
    std::optional<platform::FileStamp> whitelistStamp;
    QString givenHome;
    QStringList protectedPatterns;

    bool operator==(const Sources& other) const {
        return sameText(exclusionText, other.exclusionText) && whitelistFile == other.whitelistFile &&
               whitelistStamp == other.whitelistStamp && givenHome == other.givenHome &&
               protectedPatterns == other.protectedPatterns;
    }
};

struct Kept {
    Sources sources;
    std::shared_ptr<const ExclusionFilter> filter;
};

}  // namespace

std::shared_ptr<const ExclusionFilter> keptExclusionFilter(const QString& exclusionText) {
    static std::optional<Kept> kept;
    Sources now;
    now.exclusionText = exclusionText;
    now.whitelistFile = TirnWhitelist::url();
    // Taken before the file is read: a whitelist changed during the read
    // shows a stamp unlike this one at the next call.
    now.whitelistStamp = platform::fileStamp(now.whitelistFile);
    now.givenHome = platform::givenHomePath();
    now.protectedPatterns = CleanScanner::protectedPatterns();
    if (kept && kept->sources == now) return kept->filter;
    auto filter = std::make_shared<const ExclusionFilter>(Workspace::exclusionsFromJSON(exclusionText),
                                                          TirnWhitelist::patterns(), now.protectedPatterns);
    kept = Kept{std::move(now), filter};
    return filter;
}
