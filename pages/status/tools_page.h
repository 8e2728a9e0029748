#pragma once

#include "services/awake_mode.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>

class KestrinText;
class QComboBox;
class QPushButton;
class Workspace;

// A time of day in the user's locale, short and without seconds.
QString shortTime(const QTime& time);

// The detail of the Stay Awake card: "Active until <short time>." while a
// timed Stay Awake runs, "Active until stopped." while an untimed one runs,
// otherwise the mode the setting names.
QString awakeDescription(const std::optional<QDateTime>& until, bool active, AwakeMode mode);

// The Tools page: Stay Awake, Wipe Mode and the Doctor, as cards under the
// "Display" eyebrow, and the last Stay Awake failure under them. It follows
// the shared device tools, so a start from the menu-bar panel shows here
// too; no button waits for the background work.
class ToolsPage : public QWidget {
    Q_OBJECT

public:
    // The Stay Awake picker's choices: label and minutes (0: until stopped).
    struct Duration {
        const char* label;
        int minutes;
    };
    static const std::array<Duration, 5>& durations();

    explicit ToolsPage(Workspace& workspace, QWidget* parent = nullptr);

    void redraw();

private:
    Workspace& workspace_;
    KestrinText* awakeDetail_ = nullptr;
    QComboBox* duration_ = nullptr;
    QPushButton* awakeStart_ = nullptr;
    QPushButton* awakeStop_ = nullptr;
    KestrinText* wipeDetail_ = nullptr;
    QPushButton* wipeStart_ = nullptr;
    QPushButton* wipeEnd_ = nullptr;
    KestrinText* error_ = nullptr;
};
