#pragma once

#include "services/screen_cover.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Wipe Mode's cover: one frameless black window in front of everything on
// each screen, and an application-wide watch for Escape while they show.
class ScreenCoverWindows : public QObject, public ScreenCover {
    Q_OBJECT

public:
    ScreenCoverWindows();
    ~ScreenCoverWindows() override;

    int show(std::function<void()> escapePressed) override;
    void hide() override;

    // The cover windows now shown, in the order of the screens.
    QList<QWidget*> windows() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPointer<QWidget>> windows_;
    std::function<void()> escapePressed_;
    bool watching_ = false;
};
