// What the fake operator libraries share: the device they were put on, found
// from where the library file itself lies (<root>/fs/Windows/NAME), its
// registry, and the launch journal where each call is written down.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The libraries' exports; nothing else of theirs is visible.
#define COMPANION_EXPORT extern "C" __attribute__((visibility("default")))

namespace velora::fakes {

// HKLM "Software\Velora\Device\Companions\" followed by `library`.
std::u16string SettingsKey(std::u16string_view library);

// A DWORD of the library's settings, or `absent` when there is none.
uint32_t SettingNumber(std::u16string_view library, const char16_t* name, uint32_t absent);
// A string of the library's settings; empty when there is none.
std::u16string SettingText(std::u16string_view library, const char16_t* name);

// Writes "companion LIBRARY CALL" (and the arguments after a space) to the journal.
void JournalCall(std::u16string_view library, std::u16string_view call, std::u16string_view arguments = {});

// A number as the journal writes it.
std::u16string DecimalText(int32_t value);

// The device's settings and journal are reached only after this.
void UseOwnDevice();

}  // namespace velora::fakes
