// The attribute macros that tell clang's thread-safety analysis
// (-Wthread-safety) which fields a lock guards and which functions take, let
// go of or need it.
//
// The macros expand to nothing on other compilers; the analysis is clang's
// alone, and the clang build proves the locking for every compiler's build.
#pragma once

#if defined(__clang__)
#define JACKPOT_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define JACKPOT_THREAD_ANNOTATION(x)
#endif

// A type whose objects are locks.
#define CAPABILITY(kind) JACKPOT_THREAD_ANNOTATION(capability(kind))
// A type whose objects hold a lock from construction to destruction.
#define SCOPED_CAPABILITY JACKPOT_THREAD_ANNOTATION(scoped_lockable)
// A field read or written only while the lock is held.
#define GUARDED_BY(lock) JACKPOT_THREAD_ANNOTATION(guarded_by(lock))
// A function called only while the locks are held.
#define REQUIRES(...) JACKPOT_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// A function that takes the locks (or, without arguments, the object itself).
#define ACQUIRE(...) JACKPOT_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
// A function that lets go of the locks (or of the object itself).
#define RELEASE(...) JACKPOT_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// A function that returns a reference to the lock named.
#define RETURN_CAPABILITY(lock) JACKPOT_THREAD_ANNOTATION(lock_returned(lock))
// A function the analysis skips; every use says why it is safe.
#define NO_THREAD_SAFETY_ANALYSIS JACKPOT_THREAD_ANNOTATION(no_thread_safety_analysis)
