// Why a thread could not be started. Both ways a start fails (the
// std::system_error that std::thread throws, pthread_create's answer) say
// EAGAIN, whether the user's limit on processes, which counts threads, was
// reached or the memory for the thread's stack could not be had (a limit on
// the address space, say). Asked just after a start failed, this tells
// which, so that a line can say what ran out.
#pragma once

#include <exception>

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

}  // namespace ce
