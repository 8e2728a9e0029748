#pragma once

#include "platform/thread_checker.h"

#include <QMetaObject>
#include <QObject>

#include <utility>

#ifdef VELMORET_THREAD_SANITIZER
#include <mutex>
#endif

// A call posted from one thread to another, shown to the thread checker as
// the hand-over it is: the call is made on the posting thread and run or
// dropped on the receiver's, under a queue lock of Qt's that TSan cannot see.
namespace platform {

#ifdef VELMORET_THREAD_SANITIZER
namespace queued_call_detail {

// Wraps the posted call. Its own address is the one the annotations name: the
// wrapper is made last inside the slot object Qt keeps the call in and stays
// there until the call is run or dropped, and taking `this` reads nothing that
// the other thread wrote. Everything the posting thread wrote before posting
// (the call's captures, the slot object's own fields) is then ordered before
// the call runs, and before it is destroyed unrun (a receiver that went first
// drops its queued calls and frees their captures on its own thread). What the
// posting thread writes after posting stays unordered, as it is: TSan still
// reports it.
template <typename Call>
class Handed {
public:
    explicit Handed(Call call) : call_(std::move(call)) { __tsan_release(this); }
    // Each move releases at the new address; the last one is made inside the
    // slot object, after Qt has set the slot object's fields.
    Handed(Handed&& other) noexcept : call_(std::move(other.call_)) { __tsan_release(this); }
    Handed(const Handed&) = delete;
    Handed& operator=(const Handed&) = delete;
    Handed& operator=(Handed&&) = delete;
    // Run or not, the call dies wherever Qt drops its last reference: on the
    // receiving thread, or on the posting one when the call had already run
    // before Qt's posting code let go of it.
    ~Handed() { __tsan_acquire(this); }

    void operator()() {
        __tsan_acquire(this);
        call_();
        // What the call did to its captures comes before their destruction,
        // whichever thread that is on.
        __tsan_release(this);
    }

private:
    Call call_;
};

// Posts from several threads append to the same queue of the receiving
// thread, one after another under the queue's lock; under TSan they also take
// this one, which TSan sees, so that the queue's growth on one posting thread
// is ordered after its growth on another. Recursive: a call that Qt drops
// while posting (it ran already) may post again as its captures go.
inline std::recursive_mutex& postingLock() {
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace queued_call_detail
#endif

// Runs `call` later on `receiver`'s thread, from its event loop; dropped unrun
// when `receiver` is destroyed first. Every call that one thread posts to
// another goes through here, so that the hand-over is one the thread checker
// can see.
template <typename Call>
void postQueued(QObject* receiver, Call call) {
#ifdef VELMORET_THREAD_SANITIZER
    const std::lock_guard posting(queued_call_detail::postingLock());
    QMetaObject::invokeMethod(receiver, queued_call_detail::Handed<Call>(std::move(call)),
                              Qt::QueuedConnection);
#else
    QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
#endif
}

}  // namespace platform
