#pragma once

#include <QPointer>

class Workspace;

// Marks work that keeps the window from being settled although it sets no
// `busy` and runs no background job: a quit wait polling on a GUI-thread
// timer, footprints still arriving, and the like. Tools that wait for the
// window to settle (velmoret-drive's wait-idle) wait while any hold is
// alive. Make one when such work starts and let it go when the work ends,
// whichever way it ends; a timer's lambda keeps it in a std::shared_ptr:
//
//     auto hold = std::make_shared<IdleHold>(workspace);
//     timer->callOnTimeout([hold, …] { … if (done) timer->deleteLater(); });
//
// GUI thread only. A hold outliving its workspace does nothing.
class IdleHold {
public:
    explicit IdleHold(Workspace& workspace);
    ~IdleHold();
    IdleHold(const IdleHold&) = delete;
    IdleHold& operator=(const IdleHold&) = delete;

    // Lets go before the end of its life; later calls do nothing.
    void release();

    // Whether any hold on `workspace` is alive.
    static bool held(const Workspace& workspace);

private:
    QPointer<Workspace> workspace_;
};
