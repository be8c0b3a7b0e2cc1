/*
 * Runs the favourites command, whose first word picks a form and whose other words go to that
 * form's handler. Each form checks all its words before writing, so a usage error writes nothing.
 * Writes go under HKEY_LOCAL_MACHINE: set fills a slot's subkey of the favourites key, touch bumps
 * its LastUpdate, and position and sum write under the favourites program's key. Every write's
 * result passes through Written, and a form stops at its first failed write, keeping what it wrote
 * before.
 */
#include <string>
#include <vector>

#include "operators/names.h"
#include "platform/ce/format.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"
#include "tools/velora-device/usage_text.h"

namespace velora::device {
namespace {

namespace names = Velora::Operators::Names;

// The only names a set COUNTER=N word may use, compared exactly.
constexpr const char16_t* kCounters[] = {
    u"MissedCallCount", u"MessageCount", u"BirthdayDaysCount", u"AnniversaryDaysCount", u"Notifications"};

int Usage(std::ostream& err) {
  err << "velora-device: wrong arguments for favourites\n" << UsageText();
  return kExitUsage;
}

// A whole decimal number within `low`..`high`.
std::optional<long long> Number(const std::string& word, long long low, long long high) {
  try {
    size_t used = 0;
    const long long value = std::stoll(word, &used);
    if (used != word.size() || value < low || value > high) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Only S_OK counts as written; any other result, success codes included, prints the failure line
// and returns false.
bool Written(HRESULT result, std::ostream& err) {
  if (result == S_OK) return true;
  Fail(err, "cannot write the favourites' registry" + StoreResultReason(result));
  return false;
}

int Set(const std::vector<std::string>& words, std::ostream& err) {
  if (words.size() < 3) return Usage(err);
  const auto slot = Number(words[0], 0, 4);
  if (!slot) return Usage(err);
  const std::u16string key = ce::Format(u"%s\\%d", names::kFavouritesKey, static_cast<int>(*slot));
  std::vector<std::pair<std::u16string, DWORD>> counters;
  std::u16string image;
  // Words from the fourth on: one without '=' is the image and is taken only as the fourth word;
  // every other must be a known COUNTER=N.
  for (size_t i = 3; i < words.size(); ++i) {
    const size_t equals = words[i].find('=');
    if (equals == std::string::npos) {
      if (i != 3) return Usage(err);
      image = ce::Utf8ToUtf16(words[i]);
      continue;
    }
    const std::u16string name = ce::Utf8ToUtf16(words[i].substr(0, equals));
    // N may run from INT32_MIN to UINT32_MAX, so a negative count is kept as its 32-bit pattern:
    // -1 becomes DWORD 4294967295.
    const auto value = Number(words[i].substr(equals + 1), INT32_MIN, UINT32_MAX);
    bool known = false;
    for (const char16_t* counter : kCounters) known = known || name == counter;
    if (!known || !value) return Usage(err);
    counters.emplace_back(name, static_cast<DWORD>(*value));
  }
  const auto text = [&key](const char16_t* name, const std::u16string& value) {
    return RegistrySetString(HKEY_LOCAL_MACHINE, key.c_str(), name, value.c_str());
  };
  // Name and phone are written first, then the image if given, then the counters in the order
  // given.
  if (!Written(text(u"Name", ce::Utf8ToUtf16(words[1])), err) ||
      !Written(text(u"Phone", ce::Utf8ToUtf16(words[2])), err)) {
    return kExitFailed;
  }
  if (!image.empty() && !Written(text(u"Image", image), err)) return kExitFailed;
  for (const auto& [name, value] : counters) {
    if (!Written(RegistrySetDWORD(HKEY_LOCAL_MACHINE, key.c_str(), name.c_str(), value), err)) return kExitFailed;
  }
  return kExitOk;
}

// Any write of "LastUpdate" tells the carousel to read the slots again.
int Touch(const std::vector<std::string>& words, std::ostream& err) {
  if (!words.empty()) return Usage(err);
  DWORD count = 0;
  RegistryGetDWORD(HKEY_LOCAL_MACHINE, names::kFavouritesKey, u"LastUpdate", &count);
  // The old value plus one is written back, so each touch changes LastUpdate.
  return Written(RegistrySetDWORD(HKEY_LOCAL_MACHINE, names::kFavouritesKey, u"LastUpdate", count + 1), err)
             ? kExitOk
             : kExitFailed;
}

int Position(const std::vector<std::string>& words, std::ostream& err) {
  if (words.size() != 2) return Usage(err);
  const auto position = Number(words[0], 0, 5);
  if (!position) return Usage(err);
  // Position 2 writes the value named Pos_2.
  const std::u16string name = ce::Format(u"Pos_%d", static_cast<int>(*position));
  return Written(RegistrySetString(
                     HKEY_LOCAL_MACHINE, names::kFavouritesAppKey, name.c_str(), ce::Utf8ToUtf16(words[1]).c_str()),
                 err)
             ? kExitOk
             : kExitFailed;
}

int Sum(const std::vector<std::string>& words, std::ostream& err) {
  if (words.size() != 2) return Usage(err);
  const auto id = Number(words[0], INT32_MIN, INT32_MAX);
  if (!id) return Usage(err);
  // Id 7 writes MissedCallsSum under the program key's Contact_7\Data subkey; N is stored as the
  // text given.
  const std::u16string key = ce::Format(u"%s\\Contact_%d\\Data", names::kFavouritesAppKey, static_cast<int>(*id));
  return Written(
             RegistrySetString(HKEY_LOCAL_MACHINE, key.c_str(), u"MissedCallsSum", ce::Utf8ToUtf16(words[1]).c_str()),
             err)
             ? kExitOk
             : kExitFailed;
}

int RunFavourites(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  if (args.empty()) return Usage(err);
  // rest holds the words after the form, which is what each handler expects.
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "set") return Set(rest, err);
  if (args[0] == "touch") return Touch(rest, err);
  if (args[0] == "position") return Position(rest, err);
  if (args[0] == "sum") return Sum(rest, err);
  return Usage(err);
}

}  // namespace

const Command kFavouritesCommand{
    "favourites",
    "favourites set SLOT NAME PHONE [IMAGE] [COUNTER=N]...\tthe contact of a carousel slot (0..4); COUNTER is\n"
    "\tMissedCallCount, MessageCount, BirthdayDaysCount, AnniversaryDaysCount or Notifications\n"
    "favourites touch\ttell the carousel to read its slots again (\"LastUpdate\")\n"
    "favourites position POS ID\tthe favourites program's contact at carousel position POS (0..5)\n"
    "favourites sum ID N\tthe contact's missed calls not yet seen (\"MissedCallsSum\")\n",
    RunFavourites};

}  // namespace velora::device
