#pragma once

#include <QString>
#include <QUuid>

#include <functional>

// A confirmation the window shows as an alert: a destructive button titled
// `actionTitle` that runs `action` on the GUI thread, and Cancel.
struct Review {
    QUuid id;  // new for every review made
    QString title;
    QString message;
    QString actionTitle;
    std::function<void()> action;

    static Review make(QString title, QString message, QString actionTitle, std::function<void()> action);
};
