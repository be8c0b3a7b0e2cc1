/*
 * Implements the phone command's alarm and appointment words by writing registry values. The
 * helpers in the unnamed namespace check and parse the arguments. Each set form then builds an
 * array of RegistryValue through ValueOf and passes it to a single RegistrySetValues call, so
 * related values are written together. The clearing forms write one flag or delete a key. Usage
 * problems return UsageError, and store failures return Fail with a reason taken from the result.
 */
#include "tools/velora-device/phone_calendar.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <span>
#include <string_view>

#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/local_time_text.h"

namespace velora::device {
namespace {

// Order matters: a name's index is its bit in the day mask, so "mon" is bit 0 and "sun" is bit 6.
constexpr std::array<std::string_view, 7> kDayNames = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

struct Appointment {
  std::string_view word;
  const char16_t* key;
};
// The appointment command's first word picks one of these keys under HKEY_CURRENT_USER; the same
// word appears in error messages.
constexpr Appointment kAppointments[] = {
    {"current", u"System\\State\\Appointments\\Current"},
    {"next", u"System\\State\\Appointments\\Next"},
    {"allday", u"System\\State\\Appointments\\Event"},
};

// The stored busy statuses by the words the command takes.
struct BusyWord {
  std::string_view word;
  DWORD stored;
};
// The STATUS word is looked up here and its stored number is written as the Busy Status DWORD;
// with no STATUS the "busy" entry, 2, is used.
constexpr BusyWord kBusyWords[] = {{"free", 0}, {"tentative", 1}, {"busy", 2}, {"away", 3}};

// A value of RegistrySetValues over `bytes`.
template <class Value>
ce::RegistryValue ValueOf(const char16_t* name, DWORD type, const Value* bytes, size_t size = sizeof(Value)) {
  // The span views the caller's object in place, so the value must outlive the RegistrySetValues
  // call; size defaults to the whole object, and callers pass an explicit byte count for arrays
  // and strings.
  return {name, type, std::span(reinterpret_cast<const uint8_t*>(bytes), size)};
}

// "HH:MM" as minutes after midnight.
std::optional<int> ParseClockTime(std::string_view word) {
  int hour = 0, minute = 0;
  // Only the exact five-character form is accepted, so "7:30" is rejected for its length.
  if (word.size() != 5 || word[2] != ':') return std::nullopt;
  const auto h = std::from_chars(word.data(), word.data() + 2, hour);
  const auto m = std::from_chars(word.data() + 3, word.data() + 5, minute);
  // Each part must be read in full, so "0x:30" fails because from_chars stops early. Example:
  // "07:30" gives 7 * 60 + 30 = 450.
  if (h.ec != std::errc() || h.ptr != word.data() + 2 || m.ec != std::errc() || m.ptr != word.data() + 5 || hour > 23 ||
      minute > 59) {
    return std::nullopt;
  }
  return hour * 60 + minute;
}

// "mon,tue,..." as the day mask, bit 0 Monday.
std::optional<BYTE> ParseDays(std::string_view words) {
  BYTE mask = 0;
  // Each comma-separated word must be a day name. An empty word, from a leading comma or from
  // "mon,,tue", is not found and rejects the whole list. A trailing comma just ends the loop with
  // an empty rest.
  while (!words.empty()) {
    const size_t comma = words.find(',');
    const std::string_view day = words.substr(0, comma);
    const auto found = std::ranges::find(kDayNames, day);
    if (found == kDayNames.end()) return std::nullopt;
    // Example: "mon,wed" sets bits 0 and 2, giving 5; a day named twice sets its bit once.
    mask = static_cast<BYTE>(mask | 1u << (found - kDayNames.begin()));
    words = comma == std::string_view::npos ? std::string_view() : words.substr(comma + 1);
  }
  // An empty list leaves the mask at 0, which is rejected.
  return mask == 0 ? std::nullopt : std::optional<BYTE>(mask);
}

}  // namespace

int SetAlarm(const std::vector<std::string>& args, std::ostream& err) {
  // N must be the single digit 0, 1 or 2, and at least one more word must follow it.
  if (args.size() < 2 || args[0].size() != 1 || args[0][0] < '0' || args[0][0] > '2') {
    return UsageError(err, "phone alarm");
  }
  // The digit selects the clock's subkey, so "1" gives SOFTWARE\Microsoft\Clock\1.
  const std::u16string key = u"SOFTWARE\\Microsoft\\Clock\\" + std::u16string(1, char16_t(args[0][0]));
  if (args.size() == 2 && args[1] == "off") {
    // Switching off writes only AlarmFlags = 0 and leaves the stored time and days in place.
    const BYTE off = 0;
    const ce::RegistryValue flags[] = {ValueOf(u"AlarmFlags", REG_BINARY, &off)};
    const HRESULT hr = ce::RegistrySetValues(HKEY_LOCAL_MACHINE, key.c_str(), flags);
    return SUCCEEDED(hr) ? kExitOk : Fail(err, "cannot switch alarm " + args[0] + " off" + StoreResultReason(hr));
  }
  if (args.size() != 3) return UsageError(err, "phone alarm");
  const auto minutes = ParseClockTime(args[1]);
  const auto days = ParseDays(args[2]);
  if (!minutes || !days) return UsageError(err, "phone alarm");
  // The minutes are stored low byte first: 07:30 is 450, stored as {194, 1}.
  const BYTE time[2] = {BYTE(*minutes), BYTE(*minutes >> 8)};
  const BYTE on = 1;
  // One write: the clock never sees the new time with the old days.
  const ce::RegistryValue alarm[] = {ValueOf(u"AlarmTime", REG_BINARY, time, sizeof time),
                                     ValueOf(u"AlarmDays", REG_BINARY, &*days),
                                     ValueOf(u"AlarmFlags", REG_BINARY, &on)};
  const HRESULT hr = ce::RegistrySetValues(HKEY_LOCAL_MACHINE, key.c_str(), alarm);
  return SUCCEEDED(hr) ? kExitOk : Fail(err, "cannot set alarm " + args[0] + StoreResultReason(hr));
}

int SetAppointment(const std::vector<std::string>& args, std::ostream& err) {
  if (args.empty()) return UsageError(err, "phone appointment");
  // The lookup matches on the word field of each Appointment.
  const auto which = std::ranges::find(kAppointments, std::string_view(args[0]), &Appointment::word);
  if (which == std::end(kAppointments)) return UsageError(err, "phone appointment");
  if (args.size() == 2 && args[1] == "clear") {
    // A key that is already gone counts as cleared, so clearing twice succeeds.
    const LONG rc = RegDeleteKeyW(HKEY_CURRENT_USER, which->key);
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND
               ? kExitOk
               : Fail(err, "cannot clear the " + args[0] + " appointment" + StoreErrorReason(static_cast<DWORD>(rc)));
  }
  // Four words are W SUBJECT FROM TO; a fifth word is the status.
  if (args.size() != 4 && args.size() != 5) return UsageError(err, "phone appointment");
  const auto subject = ce::TryUtf8ToUtf16(args[1]);
  const auto from = ParseLocalTime(args[2]);
  const auto to = ParseLocalTime(args[3]);
  const auto busy = args.size() == 5 ? std::ranges::find(kBusyWords, std::string_view(args[4]), &BusyWord::word)
                                     : std::ranges::find(kBusyWords, std::string_view("busy"), &BusyWord::word);
  if (!subject || !from || !to || busy == std::end(kBusyWords)) return UsageError(err, "phone appointment");
  const auto start = LocalTimeToUtc(*from);
  const auto end = LocalTimeToUtc(*to);
  // Times that parse but cannot be converted to UTC are a failure, not a usage error.
  if (!start || !end) return Fail(err, "cannot set the " + args[0] + " appointment");
  // One write: the shell never shows the new subject at the old times.
  const ce::RegistryValue appointment[] = {
      ValueOf(u"Subject", REG_SZ, subject->c_str(), (subject->size() + 1) * sizeof(char16_t)),
      ValueOf(u"Start Time", REG_BINARY, &*start),
      ValueOf(u"End Time", REG_BINARY, &*end),
      ValueOf(u"Busy Status", REG_DWORD, &busy->stored)};
  // The subject's byte count includes its terminator, so "Lunch" is written as 12 bytes.
  const HRESULT hr = ce::RegistrySetValues(HKEY_CURRENT_USER, which->key, appointment);
  return SUCCEEDED(hr) ? kExitOk : Fail(err, "cannot set the " + args[0] + " appointment" + StoreResultReason(hr));
}

}  // namespace velora::device
