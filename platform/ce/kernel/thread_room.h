// Why a thread could not be started. Both ways a start fails (the
// std::system_error that std::thread throws, pthread_create's answer) say
// EAGAIN, whether the user's limit on processes, which counts threads, was
// reached or the memory for the thread's stack could not be had (a limit on
// the address space, say). Asked just after a start failed, this tells
// which, so that a line can say what ran out.
#pragma once

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/ce/types.h"

namespace ce {

// ERROR_NOT_ENOUGH_MEMORY when this process cannot map a thread's stack now;
// ERROR_MAX_THRDS_REACHED otherwise: the user's or the system's limit on
// processes and threads.
DWORD ThreadShortage();

// The error for which `failure`, caught where a thread was started or
// memory taken, stands: ThreadShortage() for a std::system_error of EAGAIN,
// ERROR_NOT_ENOUGH_MEMORY for one of ENOMEM and for std::bad_alloc;
// ERROR_SUCCESS for anything else, which is no shortage.
DWORD ShortageOf(const std::exception_ptr& failure);

// A thread held parked while it lives, so that what the process starts
// meanwhile cannot take its place under the user's limit on processes; the
// thread ends, giving its place back, when the reserve goes.
class ThreadReserve {
 public:
  ThreadReserve();
  ~ThreadReserve();
  ThreadReserve(const ThreadReserve&) = delete;
  ThreadReserve& operator=(const ThreadReserve&) = delete;

  // ThreadShortage's answer when the thread could not be started;
  // ERROR_SUCCESS while it is held.
  DWORD error() const { return error_; }

 private:
  std::mutex mutex_;  // guards released_
  std::condition_variable wake_;
  bool released_ = false;
  DWORD error_ = 0;
  std::thread thread_;
};

}  // namespace ce
