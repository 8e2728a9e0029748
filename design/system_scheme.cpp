#include "design/system_scheme.h"

#include "platform/desktop_scheme.h"
#include "platform/pooled_job.h"
#include "platform/queued_call.h"

#include <QFileInfo>

#include <utility>

namespace Kestrin {

namespace {

// Desktops write their settings in bursts; one read after the burst does.
constexpr int kSettleMilliseconds = 250;

std::optional<Scheme> readDesktop() {
    const auto answer = platform::readDesktopScheme();
    if (!answer) return std::nullopt;
    return *answer == platform::DesktopScheme::dark ? Scheme::dark : Scheme::light;
}

}  // namespace

SystemScheme& SystemScheme::instance() {
    static SystemScheme* const scheme = new SystemScheme(readDesktop);
    return *scheme;
}

SystemScheme::SystemScheme(Reader reader, QObject* parent) : QObject(parent), reader_(std::move(reader)) {
    // One reader at a time keeps answers in the order they were asked for.
    pool_.setMaxThreadCount(1);
    settleTimer_.setSingleShot(true);
    settleTimer_.setInterval(kSettleMilliseconds);
    connect(&settleTimer_, &QTimer::timeout, this, [this] {
        rewatch();
        refresh();
    });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, &settleTimer_, qOverload<>(&QTimer::start));
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settleTimer_, qOverload<>(&QTimer::start));
}

SystemScheme::~SystemScheme() { pool_.waitForDone(); }

void SystemScheme::refresh() {
    const std::uint64_t generation = ++generation_;
    platform::startPooled(pool_, [this, generation, reader = reader_] {
        const Scheme scheme = reader ? reader().value_or(Scheme::light) : Scheme::light;
        platform::postQueued(this, [this, generation, scheme] { settle(generation, scheme); });
    });
}

void SystemScheme::watchDesktop() { rewatch(); }

void SystemScheme::setReader(Reader reader) { reader_ = std::move(reader); }

void SystemScheme::settle(std::uint64_t generation, Scheme scheme) {
    // An answer to an older question must not undo a newer one.
    if (generation != generation_ || scheme == current_) return;
    current_ = scheme;
    emit changed(scheme);
}

void SystemScheme::rewatch() {
    // A setting file replaced by a rename drops out of the watch; a file
    // created after the start was never in it.
    for (const QString& path : platform::desktopSchemeSources()) {
        if (QFileInfo::exists(path) && !watcher_.files().contains(path) && !watcher_.directories().contains(path))
            watcher_.addPath(path);
    }
}

}  // namespace Kestrin
