#include "platform/ce/kernel/thread_room.h"

#include <pthread.h>
#include <sys/mman.h>

#include <cerrno>
#include <new>
#include <system_error>

#include "platform/ce/errors.h"

namespace ce {
namespace {

// The stack a thread started with the default attributes gets.
size_t DefaultStackSize() {
  pthread_attr_t attributes;
  size_t size = 0;
  if (pthread_getattr_default_np(&attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
  }
  return size != 0 ? size : size_t{8} << 20;
}

}  // namespace

DWORD ThreadShortage() {
  // Mapped as a thread's stack is, so that a limit on the address space and
  // the system's commit limit both count.
  const size_t size = DefaultStackSize();
  void* const stack = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) return ERROR_NOT_ENOUGH_MEMORY;
  munmap(stack, size);
  return ERROR_MAX_THRDS_REACHED;
}

DWORD ShortageOf(const std::exception_ptr& failure) {
  if (!failure) return ERROR_SUCCESS;
  try {
    std::rethrow_exception(failure);
  } catch (const std::system_error& error) {
    if (error.code().category() != std::generic_category() && error.code().category() != std::system_category()) {
      return ERROR_SUCCESS;
    }
    if (error.code().value() == EAGAIN) return ThreadShortage();
    if (error.code().value() == ENOMEM) return ERROR_NOT_ENOUGH_MEMORY;
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  } catch (...) {
  }
  return ERROR_SUCCESS;
}

}  // namespace ce
