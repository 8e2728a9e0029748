#pragma once

// Under ThreadSanitizer, the hand-overs between our threads that go through
// Qt are shown to it by hand. Debian's Qt is not instrumented: the locks it
// orders a hand-over with (a posted call's queue, a pool's queue) are
// invisible to TSan, so everything handed over would look raced. Outside
// TSan none of this is compiled in.
#if defined(__SANITIZE_THREAD__)
#define VELMORET_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELMORET_THREAD_SANITIZER 1
#endif
#endif

#ifdef VELMORET_THREAD_SANITIZER
// The two annotations the hand-overs need, as <sanitizer/tsan_interface.h>
// declares them: what one thread did before releasing an address is ordered
// before what another does after acquiring it.
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif
