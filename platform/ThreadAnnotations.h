// The thread rules of shared state, written where the compiler can check them: clang's
// thread-safety analysis (-Wthread-safety) reads these attributes; other compilers see
// nothing. A field shared between threads is GUARDED_BY the lock that must be held to touch
// it, a function that expects the caller to hold a lock REQUIRES it, and one that takes the
// lock itself EXCLUDES it.
//
// libstdc++'s std::mutex carries no attributes, so the analysis cannot see it: shared state
// is locked with platform::Mutex and platform::MutexLock instead. State that only one thread
// (or one role, such as a pad's streaming thread) touches can be GUARDED_BY a ThreadRole,
// which each function running in that role claims at entry.
#pragma once

#include <mutex>

#if defined(__clang__)
#define DUOVUE_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define DUOVUE_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(name) DUOVUE_THREAD_ANNOTATION(capability(name))
#define SCOPED_CAPABILITY DUOVUE_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) DUOVUE_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) DUOVUE_THREAD_ANNOTATION(pt_guarded_by(x))
#define ACQUIRED_BEFORE(...) DUOVUE_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) DUOVUE_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define REQUIRES(...) DUOVUE_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define REQUIRES_SHARED(...) DUOVUE_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
#define ACQUIRE(...) DUOVUE_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) DUOVUE_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) DUOVUE_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define EXCLUDES(...) DUOVUE_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ASSERT_CAPABILITY(x) DUOVUE_THREAD_ANNOTATION(assert_capability(x))
#define RETURN_CAPABILITY(x) DUOVUE_THREAD_ANNOTATION(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS DUOVUE_THREAD_ANNOTATION(no_thread_safety_analysis)

namespace platform {

// std::mutex as the analysis sees it.
class CAPABILITY("mutex") Mutex {
  public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() ACQUIRE() { mutex_.lock(); }
    void Unlock() RELEASE() { mutex_.unlock(); }
    bool TryLock() TRY_ACQUIRE(true) { return mutex_.try_lock(); }

  private:
    std::mutex mutex_;
};

// Holds a Mutex for the rest of the scope, as std::lock_guard does.
class SCOPED_CAPABILITY MutexLock {
  public:
    explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.Lock(); }
    ~MutexLock() RELEASE() { mutex_.Unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

  private:
    Mutex& mutex_;
};

// A role a thread plays ("the sink's streaming thread"), for state that only that thread
// touches and that therefore needs no lock. A function that runs in the role says so at entry
// with Claim(); any other function that touches the state is then reported. Nothing is checked
// at run time.
class CAPABILITY("role") ThreadRole {
  public:
    void Claim() const ASSERT_CAPABILITY(this) {}
};

}  // namespace platform
