#pragma once

#include "services/awake_mode.h"
#include "services/screen_cover.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// The one live object behind Stay Awake and Wipe Mode. The application makes
// one at start-up and keeps it; it lives on the GUI thread, where all four
// operations are called and every change is signalled.
class DeviceTools : public QObject {
    Q_OBJECT

public:
    // `cover` blacks out the displays; without one, Wipe Mode never starts.
    explicit DeviceTools(std::unique_ptr<ScreenCover> cover, QObject* parent = nullptr);

    // When a timed Stay Awake ends (wall clock); none when it runs until
    // stopped or is off.
    const std::optional<QDateTime>& awakeUntil() const { return awakeUntil_; }
    // Stay Awake holds its power assertions.
    bool awakeActive() const { return awakeActive_; }
    // Wipe Mode is on.
    bool screenCovered() const { return screenCovered_; }
    // The last Stay Awake failure; none after a successful start.
    const std::optional<QString>& error() const { return error_; }

    // Starts Stay Awake for `minutes` (0 or less: until stopped), replacing
    // a running one.
    void keepAwake(int minutes, AwakeMode mode);
    // Ends Stay Awake; harmless when it is off.
    void stopAwake();
    // Starts Wipe Mode for `seconds`, at least 5; ignored while it is on.
    void coverScreen(int seconds);
    // Ends Wipe Mode; harmless when it is off.
    void uncoverScreen();

signals:
    void awakeUntilChanged();
    void awakeActiveChanged();
    void screenCoveredChanged();
    void errorChanged();

private:
    void setAwakeUntil(std::optional<QDateTime> until);
    void setAwakeActive(bool active);
    void setScreenCovered(bool covered);
    void setError(std::optional<QString> error);

    QTimer* startOneShot(std::int64_t milliseconds, void (DeviceTools::*operation)());
    std::function<void()> queuedCall(void (DeviceTools::*operation)());

    std::optional<QDateTime> awakeUntil_;
    bool awakeActive_ = false;
    bool screenCovered_ = false;
    std::optional<QString> error_;
    QList<std::uint32_t> awakeAssertions_;
    QTimer* awakeTimer_ = nullptr;
    QTimer* screenTimer_ = nullptr;
    std::unique_ptr<ScreenCover> cover_;
};
