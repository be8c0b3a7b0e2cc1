// The keyboard driver "KBD1:" as far as the shell talks to it: opened by its
// device name and given keys to inject through an I/O control. The phone's
// driver turns them into key presses of the whole system; here every injected
// key is kept in order, for tests and the device tool to read.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/ce/types.h"

// Input: one 32-bit word, the virtual key in the high half and 1 (down) or 0
// (up) in the low half. No output.
constexpr DWORD IOCTL_KBD_INJECT_KEY = 0xB201C;

namespace ce {

// Null (ERROR_FILE_NOT_FOUND) for any other device name or while the driver
// is switched off.
HANDLE OpenDriver(std::u16string_view deviceName);
// FALSE with ERROR_INVALID_HANDLE for a handle not open, ERROR_NOT_SUPPORTED
// for another code or while the driver refuses, ERROR_INVALID_PARAMETER for
// an input that is not one word or a word with other bits set.
BOOL DriverIoControl(HANDLE driver, DWORD code, const void* input, DWORD inputSize, void* output, DWORD outputSize);
BOOL CloseDriver(HANDLE driver);

// How the driver behaves from now on, so that tests reach the failures.
enum class KeyboardDriverState { kLoaded, kAbsent, kRefusing };
void SetKeyboardDriverState(KeyboardDriverState state);

// Every accepted input word so far, oldest first.
std::vector<uint32_t> InjectedKeys();
// Forgets the injected keys and loads the driver again.
void ResetKeyboardDriver();
// Handles open right now (a caller that forgets to close shows up here).
int OpenKeyboardDriverHandles();

}  // namespace ce
