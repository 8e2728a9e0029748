/*
 * Chains a removal through callbacks: start() takes a snapshot in the background and hands it to
 * the run, and advance() then starts items one after another, with each finished piece of work
 * calling advance() again. A shared Removal holds the run and the callbacks, and the lambdas
 * waiting for a result keep it alive.
 */
#include "clean/review/removal_driver.h"

#include "workspace/background_work.h"

#include <memory>
#include <utility>

namespace CleanRemovalDriver {

namespace {

struct Removal {
    Removal(const QList<CleanCandidate>& items, CleanRemoval mode, const QStringList& exclusions)
        : run(items, mode, exclusions) {}

    CleanScanner::RemovalRun run;
    QPointer<QObject> guard;
    CleanScanner::RemovalProgress progress;
    Done done;
};

// Settles items on the GUI thread until one has work to do off it, or the
// run is over.
void advance(const std::shared_ptr<Removal>& removal) {
    while (!removal->run.atEnd()) {
        std::optional<CleanScanner::RemovalRun::ItemWork> work = removal->run.startNext(removal->progress);
        // An item that needs no background work is passed at once. With three items where only the
        // second has work, this call settles the first, queues the second and returns; its
        // callback goes on to the third.
        if (!work) continue;
        BackgroundWork::run(removal->guard, std::move(*work), [removal](std::optional<QString> failure) {
            removal->run.finishItem(failure);
            advance(removal);
        });
        return;
    }
    removal->done(removal->run.finish());
}

}  // namespace

void start(QPointer<QObject> guard, const QList<CleanCandidate>& items, CleanRemoval mode,
           const QStringList& exclusions, CleanScanner::RemovalProgress progress, Done done) {
    auto removal = std::make_shared<Removal>(items, mode, exclusions);
    removal->guard = guard;
    removal->progress = std::move(progress);
    removal->done = std::move(done);
    const bool withOpenFiles = removal->run.needsOpenFiles();
    BackgroundWork::run(
        guard, [withOpenFiles] { return CleanScanner::takeRemovalSnapshot(withOpenFiles); },
        [removal](CleanScanner::RemovalSnapshot snapshot) {
            removal->run.setSnapshot(std::move(snapshot));
            advance(removal);
        });
}

}  // namespace CleanRemovalDriver
