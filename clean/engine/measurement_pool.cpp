#include "clean/engine/measurement_pool.h"

#include "clean/engine/clean_scanner.h"
#include "clean/engine/scan_work.h"
#include "services/measuring_threads.h"
#include "services/storage_reports.h"
#include "services/system_command.h"

#include <QRegularExpression>

#include <algorithm>
#include <variant>

namespace {

static_assert(CleanMeasurementPool::kMaxWorkers == Storage::kMeasuringThreads,
              "a large folder's walk borrows helpers up to as many measuring threads as the pool has workers");

// A function, not a static object: a worker may still be running when the
// program ends and statics are torn down.
QString measurePhase() { return QStringLiteral("Measure"); }

// Each general measurement has a budget of its own.
constexpr std::int64_t kMeasureItems = 420'000;
constexpr double kMeasureSeconds = 2.0;
constexpr double kDuTimeout = 5.0;
// The largest count of kilobytes whose byte count fits in 64 signed bits
// when carried as a double without loss.
constexpr std::int64_t kMaxKilobytes = 9'007'199'254'740'991;

// Places kept in cloud storage would be downloaded by reading them.
bool isCloudStorage(const QString& path) {
    return path.contains(QStringLiteral("/Library/Mobile Documents/")) ||
           path.contains(QStringLiteral("/Library/CloudStorage/"));
}

std::optional<DiskEntry> generalMeasure(const CleanRule& rule, const Storage::MeasureErrorHandler& onError) {
    Storage::Budget budget = Storage::Budget::make(kMeasureItems, kMeasureSeconds);
    return Storage::measure(rule.url, rawValue(rule.group), budget, true, onError);
}

// The size field of du's last record as a whole count of kilobytes: digits
// only, after an optional "+". A negative count is no size at all, so it
// counts as no usable answer.
std::optional<std::int64_t> duKilobytes(const QString& output) {
    const std::optional<QString> field = Storage::duSizeField(output);
    if (!field) return std::nullopt;
    QStringView digits = *field;
    if (digits.startsWith(u'+')) digits = digits.mid(1);
    if (digits.isEmpty()) return std::nullopt;
    std::int64_t value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > kMaxKilobytes) return std::nullopt;
    }
    return value;
}

// du answers for a whole tree in one pass. Any doubt about its answer, or a
// folder that changed while it ran, falls back to the general walk.
std::optional<DiskEntry> duMeasure(const CleanRule& rule, const Storage::MeasureErrorHandler& onError) {
    const auto identity = FileIdentity::read(rule.url);
    if (!identity || identity->kind != S_IFDIR) return generalMeasure(rule, onError);
    // GNU du takes these flags with the same meaning: one total, in
    // kilobytes, without crossing into other file systems; -0 ends the
    // record with NUL, so a line feed in a name inside cannot forge one.
    const SystemCommand::Output output = SystemCommand::run(
        QStringLiteral("/usr/bin/du"),
        {QStringLiteral("-s"), QStringLiteral("-k"), QStringLiteral("-x"), QStringLiteral("-0"), rule.url}, kDuTimeout);
    const auto kilobytes = output.status == 0 ? duKilobytes(output.text) : std::nullopt;
    if (!kilobytes || FileIdentity::read(rule.url) != identity) return generalMeasure(rule, onError);
    DiskEntry entry;
    entry.url = rule.url;
    entry.name = rule.title;
    entry.group = rawValue(rule.group);
    entry.bytes = *kilobytes * 1024;
    entry.isDirectory = true;
    entry.identity = identity;
    return entry;
}

}  // namespace

CleanMeasurementPool::CleanMeasurementPool(QList<CleanRule> rules, QList<CleanActiveApp> active,
                                           Continuation continuation)
    : rules_(std::move(rules)), active_(std::move(active)), continuation_(std::move(continuation)) {}

void CleanMeasurementPool::start() {
    if (rules_.isEmpty()) {
        complete();
        return;
    }
    const int workers = std::min<int>(static_cast<int>(rules_.size()), kMaxWorkers);
    for (int worker = 0; worker < workers; ++worker)
        CleanScanWork::async([pool = shared_from_this()] { pool->measure(); });
}

std::optional<DiskEntry> CleanMeasurementPool::size(const CleanRule& rule,
                                                    const Storage::MeasureErrorHandler& onError) {
    if (const auto* logs = std::get_if<CleanRule::SystemLogs>(&rule.validation)) {
        // The sizes were read when the files were found; nothing is read again.
        DiskEntry entry;
        entry.url = rule.url;
        entry.name = rule.title;
        entry.group = rawValue(rule.group);
        for (const SystemLogFile& file : logs->files) entry.bytes += file.bytes;
        entry.identity = FileIdentity::read(rule.url);
        entry.isDirectory = entry.identity && entry.identity->kind == S_IFDIR;
        return entry;
    }
    if (std::holds_alternative<CleanRule::Project>(rule.validation) ||
        std::holds_alternative<CleanRule::Simulator>(rule.validation))
        return duMeasure(rule, onError);
    return generalMeasure(rule, onError);
}

void CleanMeasurementPool::measure() {
    std::unique_lock lock(lock_);
    for (;;) {
        if (!continuation_ || next_ >= rules_.size()) break;
        const int index = next_;
        next_ = index + 1;
        lock.unlock();

        const CleanRule& rule = rules_[index];
        std::optional<CleanActiveApp> owner;
        if (rule.bundleID) owner = CleanScanner::running(*rule.bundleID, active_);

        std::optional<CleanScanIssue> readError;
        const Storage::MeasureErrorHandler onError = [&readError](const QString& path, int error) {
            if (!readError) readError = CleanScanIssue::access(path, measurePhase(), error);
        };
        std::optional<CleanCandidate> candidate;
        // Counted while it measures, so that a large folder's walk takes
        // helpers only in the places the other workers leave idle.
        const Storage::MeasuringThread counted;
        if (isCloudStorage(rule.url)) {
            candidate = CleanCandidate{rule, 0, true, std::nullopt, owner};
        } else if (const auto entry = size(rule, onError)) {
            if (entry->bytes > 0 || entry->partial)
                candidate = CleanCandidate{rule, entry->bytes, entry->partial, entry->identity, owner};
        } else if (rule.safety == CleanSafety::managed) {
            candidate = CleanCandidate{rule, 0, true, std::nullopt, owner};
        }

        lock.lock();
        if (!continuation_) break;  // completed meanwhile: this result is dropped
        if (candidate) results_.append(std::move(*candidate));
        if (readError) readErrors_.append(std::move(*readError));
        finished_.insert(index);
        if (finished_.size() == static_cast<std::size_t>(rules_.size())) {
            auto [continuation, result] = take();
            lock.unlock();
            continuation(std::move(result));
            lock.lock();
        }
    }
}

std::pair<CleanMeasurementPool::Continuation, CleanMeasurementPool::Result> CleanMeasurementPool::take() {
    Continuation continuation = std::move(*continuation_);
    continuation_.reset();
    Result result;
    result.candidates = results_;
    result.issues = readErrors_;
    for (int index = 0; index < rules_.size(); ++index) {
        if (finished_.contains(index)) continue;
        // Below next: a worker had taken the rule; otherwise none reached it.
        const QString reason = index < next_
                                   ? QStringLiteral("Reading did not finish before the deadline.")
                                   : QStringLiteral("The scan reached its deadline before measuring this location.");
        result.issues.append(CleanScanIssue{CleanScanner::displayPath(rules_[index].url), measurePhase(), reason,
                                            std::nullopt, std::nullopt});
        result.timedOut = true;
    }
    return {std::move(continuation), std::move(result)};
}

void CleanMeasurementPool::complete() {
    std::unique_lock lock(lock_);
    if (!continuation_) return;
    auto [continuation, result] = take();
    lock.unlock();
    continuation(std::move(result));
}

namespace CleanScanner {

CleanMeasurementPool::Result measure(const QList<CleanRule>& rules, const QList<CleanActiveApp>& active,
                                     double deadlineSeconds) {
    CleanScanWaiter<CleanMeasurementPool::Result> waiter;
    auto pool = std::make_shared<CleanMeasurementPool>(rules, active, waiter.continuation());
    const double deadline = platform::uptime() + deadlineSeconds;
    pool->start();
    return waiter.wait(deadline, [pool] { pool->complete(); });
}

}  // namespace CleanScanner
