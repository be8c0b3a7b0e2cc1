/*
 * Simulates the "KBD1:" device with a single Driver record shared by the process and guarded by
 * one mutex. OpenDriver hands out a fresh handle number and adds it to the open set.
 * DriverIoControl checks the handle, the code, the state and the input word, in that order, before
 * appending the word to the injected list. CloseDriver takes the handle out of the set. The
 * remaining functions let tests switch the state, read or clear the injected words and count open
 * handles. Every function holds the mutex for its whole body, so calls from different threads are
 * serialized.
 */
#include "platform/ce/kernel/keyboard_driver.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"

namespace ce {
namespace {

struct Driver {
  Mutex mutex;  // everything below
  KeyboardDriverState state GUARDED_BY(mutex) = KeyboardDriverState::kLoaded;
  std::set<uintptr_t> open GUARDED_BY(mutex);
  uintptr_t lastHandle GUARDED_BY(mutex) = 0;
  std::vector<uint32_t> injected GUARDED_BY(mutex);
};

// The function-local static is built on the first call, which C++ makes thread-safe, so no call
// can see a half-made Driver.
Driver& Keyboard() {
  static Driver driver;
  return driver;
}

// Device names are matched without regard to case, as the device manager does.
bool IsKeyboardName(std::u16string_view name) {
  constexpr std::u16string_view kName = u"KBD1:";
  // The four-iterator std::equal also compares lengths, so "kbd1:" matches but "KBD1" and "KBD1:x"
  // do not.
  return std::equal(name.begin(), name.end(), kName.begin(), kName.end(), [](char16_t a, char16_t b) {
    // Only ASCII a–z is folded, by subtracting 32; every other unit must match exactly.
    const auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
    return upper(a) == upper(b);
  });
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

HANDLE OpenDriver(std::u16string_view deviceName) {
  Driver& driver = Keyboard();
  MutexLock lock(driver.mutex);
  // Only kAbsent blocks opening; under kRefusing a handle still opens and only its I/O controls
  // fail.
  if (!IsKeyboardName(deviceName) || driver.state == KeyboardDriverState::kAbsent) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // Handle values are never handed out twice, so a stale one cannot reach a
  // later opening.
  const uintptr_t handle = ++driver.lastHandle;
  driver.open.insert(handle);
  return reinterpret_cast<HANDLE>(handle);
}

BOOL DriverIoControl(HANDLE handle, DWORD code, const void* input, DWORD inputSize, void* /*output*/,
                     DWORD /*outputSize*/) {
  Driver& driver = Keyboard();
  MutexLock lock(driver.mutex);
  // A handle that was never returned, or was already closed, is absent from the set; this check
  // comes before the code and state checks, so a bad handle always reports ERROR_INVALID_HANDLE.
  if (driver.open.count(reinterpret_cast<uintptr_t>(handle)) == 0) return Fail(ERROR_INVALID_HANDLE);
  if (code != IOCTL_KBD_INJECT_KEY || driver.state == KeyboardDriverState::kRefusing) {
    return Fail(ERROR_NOT_SUPPORTED);
  }
  if (input == nullptr || inputSize != sizeof(uint32_t)) return Fail(ERROR_INVALID_PARAMETER);
  uint32_t word = 0;
  // Copying avoids assuming the caller's buffer is aligned for a uint32_t.
  std::memcpy(&word, input, sizeof word);
  // Only the low half is checked: 0x00410001 masks to 1 and is kept, while 0x00410002 masks to 2
  // and is rejected.
  if ((word & 0xFFFFu) > 1) return Fail(ERROR_INVALID_PARAMETER);
  driver.injected.push_back(word);
  return TRUE;
}

BOOL CloseDriver(HANDLE handle) {
  Driver& driver = Keyboard();
  MutexLock lock(driver.mutex);
  // erase answers the number removed, so closing the same handle a second time fails.
  if (driver.open.erase(reinterpret_cast<uintptr_t>(handle)) == 0) return Fail(ERROR_INVALID_HANDLE);
  return TRUE;
}

void SetKeyboardDriverState(KeyboardDriverState state) {
  Driver& driver = Keyboard();
  MutexLock lock(driver.mutex);
  driver.state = state;
}

std::vector<uint32_t> InjectedKeys() {
  Driver& driver = Keyboard();
  MutexLock lock(driver.mutex);
  return driver.injected;
}

void ResetKeyboardDriver() {
  Driver& driver = Keyboard();
  MutexLock lock(driver.mutex);
  driver.injected.clear();
  // Open handles and lastHandle are left alone, so handles stay valid across a reset and numbers
  // are still never reused.
  driver.state = KeyboardDriverState::kLoaded;
}

int OpenKeyboardDriverHandles() {
  Driver& driver = Keyboard();
  MutexLock lock(driver.mutex);
  return static_cast<int>(driver.open.size());
}

}  // namespace ce
