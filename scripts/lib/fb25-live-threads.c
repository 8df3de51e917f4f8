/*
 * Preloaded into the Firebird 2.5 test server by scripts/fb-server-start.sh.
 *
 * Firebird 2.5 keeps a buffer of error strings per thread and, before it hands
 * one to a new thread, asks whether the buffer's old thread still exists with
 * pthread_kill(thread, 0), taking a SIGSEGV inside that call for "gone". Since
 * glibc 2.34, pthread_kill blocks every signal before it reads the thread's
 * descriptor, so for a thread whose stack has been unmapped the fault cannot be
 * caught and the kernel ends the server (seen here: SIGSEGV in
 * StringsBuffer::ThreadBuffer::thisThread, at random in the test runs). This
 * answers that one question from a list of the threads that run, without
 * reading any descriptor; every other signal goes to the real pthread_kill.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdlib.h>

enum { kMaxThreads = 4096 };

static pthread_mutex_t liveMutex = PTHREAD_MUTEX_INITIALIZER;
static pthread_t live[kMaxThreads];
static size_t liveCount;
static pthread_key_t exitKey;

static void addLive(pthread_t thread) {
  pthread_mutex_lock(&liveMutex);
  size_t i = 0;
  while (i < liveCount && !pthread_equal(live[i], thread)) ++i;
  /* A thread beyond the list's room reads as gone; a server has tens. */
  if (i == liveCount && liveCount < kMaxThreads) live[liveCount++] = thread;
  pthread_mutex_unlock(&liveMutex);
}

static void dropLive(pthread_t thread) {
  pthread_mutex_lock(&liveMutex);
  for (size_t i = 0; i < liveCount; ++i) {
    if (pthread_equal(live[i], thread)) {
      live[i] = live[--liveCount];
      break;
    }
  }
  pthread_mutex_unlock(&liveMutex);
}

static int isLive(pthread_t thread) {
  pthread_mutex_lock(&liveMutex);
  size_t i = 0;
  while (i < liveCount && !pthread_equal(live[i], thread)) ++i;
  const int found = i < liveCount;
  pthread_mutex_unlock(&liveMutex);
  return found;
}

/* Thread-specific data's destructor: runs as the thread ends, by return or
 * pthread_exit, while its descriptor is still valid. */
static void onThreadExit(void* unused) {
  (void)unused;
  dropLive(pthread_self());
}

struct Start {
  void* (*routine)(void*);
  void* argument;
};

static void* startRegistered(void* p) {
  const struct Start start = *(struct Start*)p;
  free(p);
  addLive(pthread_self());
  pthread_setspecific(exitKey, &exitKey);
  return start.routine(start.argument);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*), void* argument) {
  static int (*real)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  if (!real) real = (int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*))dlsym(RTLD_NEXT, "pthread_create");
  struct Start* start = malloc(sizeof *start);
  if (!start) return EAGAIN;
  start->routine = routine;
  start->argument = argument;
  const int status = real(thread, attributes, startRegistered, start);
  if (status != 0) {
    free(start);
    return status;
  }
  /* Also here, so that the new thread counts as running before it is scheduled. */
  addLive(*thread);
  return 0;
}

int pthread_kill(pthread_t thread, int signal) {
  static int (*real)(pthread_t, int);
  if (signal == 0) return isLive(thread) ? 0 : ESRCH;
  if (!real) real = (int (*)(pthread_t, int))dlsym(RTLD_NEXT, "pthread_kill");
  return real(thread, signal);
}

/* The list is held across fork, so that a child never inherits it half
 * changed; in the child only the forking thread runs. */
static void lockForFork(void) { pthread_mutex_lock(&liveMutex); }
static void unlockAfterFork(void) { pthread_mutex_unlock(&liveMutex); }
static void onlyThisThread(void) {
  live[0] = pthread_self();
  liveCount = 1;
  pthread_mutex_unlock(&liveMutex);
}

__attribute__((constructor)) static void registerMainThread(void) {
  pthread_key_create(&exitKey, onThreadExit);
  addLive(pthread_self());
  pthread_atfork(lockForFork, unlockAfterFork, onlyThisThread);
}
