// Clang's thread-safety attributes: which lock guards a field, which locks a
// function needs held or free, what takes and lets go of one. The clang build
// (`make clang`, -Wthread-safety) checks them; other compilers see nothing.
// Only annotated types can be named as locks: see annotated_mutex.h.
#pragma once

#if defined(__clang__)
#define VELORA_THREAD_ANNOTATION(attribute) __attribute__((attribute))
#else
#define VELORA_THREAD_ANNOTATION(attribute)
#endif

// On a class: its objects are locks.
#define CAPABILITY(name) VELORA_THREAD_ANNOTATION(capability(name))
// On a class: its objects hold a lock from construction to destruction.
#define SCOPED_CAPABILITY VELORA_THREAD_ANNOTATION(scoped_lockable)
// On a field or variable: read and written only with the lock held.
#define GUARDED_BY(lock) VELORA_THREAD_ANNOTATION(guarded_by(lock))
// On a function: its callers hold the locks / do not hold them.
#define REQUIRES(...) VELORA_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) VELORA_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// On a function: it takes the locks / lets go of them.
#define ACQUIRE(...) VELORA_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) VELORA_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// On a function: it returns only when the calling thread holds the lock.
#define ASSERT_CAPABILITY(lock) VELORA_THREAD_ANNOTATION(assert_capability(lock))
