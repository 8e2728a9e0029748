#pragma once

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;
class VelmoretApp;

namespace drive {

// Runs the steps of one velmoret-drive call against the started app, in
// order, from inside the application's event loop, and tells the exit code.
class Session {
public:
    Session(VelmoretApp& app, QStringList arguments);

    // Runs every step; call it from the running event loop. Prints dumps and
    // the clipboard to standard output and the first failure to standard
    // error. 0 when every step succeeded (or the last one quit the app),
    // else 2.
    int run();

private:
    // One verb: consumes its arguments from `arguments_`, returns the
    // reason it failed, if it did.
    using Verb = std::function<std::optional<QString>()>;

    std::optional<QString> runStep(const QString& verb);
    // Lets queued work run for `milliseconds`; false once the app is quitting.
    bool pump(int milliseconds);
    // Delivers what is already queued (layouts, item layouts, repaints) until
    // nothing more is waiting, or for at most two seconds while something
    // animates: on a loaded machine the 50 ms after a step may end before a
    // layout that the step started has reached the screen.
    void settle();
    // Polls `done` (processing events between polls) for at most `seconds`.
    bool waitFor(double seconds, const std::function<bool()>& done);

    // The next argument of the step, or none when the steps end.
    std::optional<QString> take();
    // An optional number of seconds: taken only when the next argument is one.
    std::optional<double> takeSeconds();

    // The open alert or sheet (the topmost), the open panel, the windows.
    QWidget* openDialog() const;
    QWidget* openPanel() const;
    // Where steps look: only the open alert or sheet, else only the open
    // panel, else every visible window.
    QList<QWidget*> scopeRoots() const;
    // Every visible top-level, the main window first.
    QList<QWidget*> visibleWindows() const;
    // Where keys go: the focused widget when it lies in the scope, else the
    // dialog, the panel, the window.
    QWidget* keyTarget() const;

    std::optional<QString> page();
    std::optional<QString> click(bool scoped);
    std::optional<QString> type();
    std::optional<QString> key();
    std::optional<QString> waitIdle();
    std::optional<QString> answer();
    std::optional<QString> shot();
    std::optional<QString> dump();
    std::optional<QString> clipboard();
    std::optional<QString> waitSample();
    std::optional<QString> panel();
    std::optional<QString> menuIn();
    std::optional<QString> choose();
    std::optional<QString> waitText();
    std::optional<QString> waitFile();

    VelmoretApp& app_;
    QStringList arguments_;
    QStringList stepWords_;
    bool quitting_ = false;
    int dumps_ = 0;
    int samples_ = 0;
};

}  // namespace drive
