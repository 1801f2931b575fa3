#pragma once
// Clang's thread-safety annotations. The `thread-safety` build checks them with -Wthread-safety and
// fails on any warning; other compilers ignore them. Annotate what a lock guards beside the lock:
//
//   common::Mutex mutex_;
//   uint32_t count_ GUARDED_BY(mutex_) = 0;
//   void BumpLocked() REQUIRES(mutex_);
//   void Stop() EXCLUDES(mutex_);  // it waits for a callback that takes mutex_

#if defined(__clang__)
#define BRENWICK_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define BRENWICK_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) BRENWICK_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY BRENWICK_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) BRENWICK_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) BRENWICK_THREAD_ANNOTATION(pt_guarded_by(x))
#define ACQUIRED_BEFORE(...) BRENWICK_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) BRENWICK_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define REQUIRES(...) BRENWICK_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define REQUIRES_SHARED(...) BRENWICK_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
#define ACQUIRE(...) BRENWICK_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define ACQUIRE_SHARED(...) BRENWICK_THREAD_ANNOTATION(acquire_shared_capability(__VA_ARGS__))
#define RELEASE(...) BRENWICK_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define RELEASE_SHARED(...) BRENWICK_THREAD_ANNOTATION(release_shared_capability(__VA_ARGS__))
#define RELEASE_GENERIC(...) BRENWICK_THREAD_ANNOTATION(release_generic_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) BRENWICK_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define EXCLUDES(...) BRENWICK_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ASSERT_CAPABILITY(x) BRENWICK_THREAD_ANNOTATION(assert_capability(x))
#define RETURN_CAPABILITY(x) BRENWICK_THREAD_ANNOTATION(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS BRENWICK_THREAD_ANNOTATION(no_thread_safety_analysis)
