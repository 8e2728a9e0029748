#include "services/device_tools.h"

#include "platform/power_assertion.h"
#include "platform/queued_call.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

// The name the system shows as the holder of the assertions.
const QString assertionName = QStringLiteral("Velmoret \u00B7 Stay Awake");

// A timer takes at most INT_MAX milliseconds (about 24 days); longer
// requests end there rather than overflow into an instant end.
std::int64_t timerMilliseconds(std::int64_t seconds) {
    const std::int64_t limit = std::numeric_limits<int>::max();
    return seconds >= limit / 1000 ? limit : seconds * 1000;
}

}  // namespace

DeviceTools::DeviceTools(std::unique_ptr<ScreenCover> cover, QObject* parent)
    : QObject(parent), cover_(std::move(cover)) {}

void DeviceTools::keepAwake(int minutes, AwakeMode mode) {
    stopAwake();
    setError(std::nullopt);
    for (const QString& type : assertionTypes(mode)) {
        const std::optional<std::uint32_t> id = platform::createPowerAssertion(type, assertionName);
        if (!id) {
            stopAwake();
            setError(QStringLiteral("macOS refused the sleep assertion."));
            return;
        }
        awakeAssertions_.append(*id);
    }
    setAwakeActive(true);
    if (minutes <= 0) return;

    const std::int64_t milliseconds = timerMilliseconds(std::int64_t{minutes} * 60);
    setAwakeUntil(QDateTime::currentDateTime().addMSecs(milliseconds));
    awakeTimer_ = startOneShot(milliseconds, &DeviceTools::stopAwake);
}

void DeviceTools::stopAwake() {
    delete awakeTimer_;
    awakeTimer_ = nullptr;
    for (const std::uint32_t id : std::as_const(awakeAssertions_)) platform::releasePowerAssertion(id);
    awakeAssertions_.clear();
    setAwakeActive(false);
    setAwakeUntil(std::nullopt);
}

void DeviceTools::coverScreen(int seconds) {
    if (screenCovered_ || !cover_) return;
    if (cover_->show(queuedCall(&DeviceTools::uncoverScreen)) == 0) return;
    setScreenCovered(true);
    screenTimer_ = startOneShot(timerMilliseconds(std::max(seconds, 5)), &DeviceTools::uncoverScreen);
}

void DeviceTools::uncoverScreen() {
    delete screenTimer_;
    screenTimer_ = nullptr;
    if (cover_) cover_->hide();
    setScreenCovered(false);
}

// Timers and the keyboard watch never call an operation directly: the call
// runs from the event loop, so an operation never runs inside a key event,
// and it holds this object weakly.
std::function<void()> DeviceTools::queuedCall(void (DeviceTools::*operation)()) {
    const QPointer<DeviceTools> weak(this);
    return [weak, operation] {
        if (!weak) return;
        platform::postQueued(weak.data(), [weak, operation] {
            if (weak) (weak.data()->*operation)();
        });
    };
}

QTimer* DeviceTools::startOneShot(std::int64_t milliseconds, void (DeviceTools::*operation)()) {
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    // A coarse timer may fire 5% early: minutes before the end time shown.
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(std::chrono::milliseconds(milliseconds));
    const QPointer<QTimer> firing(timer);
    const QPointer<DeviceTools> weak(this);
    connect(timer, &QTimer::timeout, this, [weak, firing, operation] {
        // The timer is gone by the time the call runs when the operation was
        // ended, or started again, in between: the call belongs to that run.
        platform::postQueued(weak.data(), [weak, firing, operation] {
            if (weak && firing) (weak.data()->*operation)();
        });
    });
    timer->start();
    return timer;
}

void DeviceTools::setAwakeUntil(std::optional<QDateTime> until) {
    if (awakeUntil_ == until) return;
    awakeUntil_ = std::move(until);
    emit awakeUntilChanged();
}

void DeviceTools::setAwakeActive(bool active) {
    if (awakeActive_ == active) return;
    awakeActive_ = active;
    emit awakeActiveChanged();
}

void DeviceTools::setScreenCovered(bool covered) {
    if (screenCovered_ == covered) return;
    screenCovered_ = covered;
    emit screenCoveredChanged();
}

void DeviceTools::setError(std::optional<QString> error) {
    if (error_ == error) return;
    error_ = std::move(error);
    emit errorChanged();
}
