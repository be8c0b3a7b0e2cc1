// `ticker`: what the fake ticker libraries answer, and the outside ticker
// program's side of the registry ticker (it writes an item, then changes
// "Id").
#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "operators/names.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"

namespace velora::device {
namespace {

// The words after the fixed ones: each option of `valued` takes the next
// word, each of `flags` stands alone. Nullopt for anything else.
std::optional<std::map<std::string, std::string>> Options(const std::vector<std::string>& words, size_t from,
                                                          std::initializer_list<const char*> valued,
                                                          std::initializer_list<const char*> flags) {
  std::map<std::string, std::string> options;
  for (size_t at = from; at < words.size(); ++at) {
    const std::string& word = words[at];
    // Flags are checked first, so a word found in both lists is taken as a flag and takes no
    // value.
    if (std::find_if(flags.begin(), flags.end(), [&](const char* f) { return word == f; }) != flags.end()) {
      options[word] = "";
    } else if (std::find_if(valued.begin(), valued.end(), [&](const char* v) { return word == v; }) != valued.end() &&
               at + 1 < words.size()) {
      // The value word is consumed by advancing `at`. A valued option that is the last word falls
      // to the else branch and fails the whole parse, and a repeated option keeps its last value.
      options[word] = words[++at];
    } else {
      return std::nullopt;
    }
  }
  return options;
}

// Converts the UTF-8 text to UTF-16 and returns the registry call's HRESULT unchanged.
HRESULT Write(HKEY root, const char16_t* key, const char16_t* name, const std::string& text) {
  return RegistrySetString(root, key, name, ce::Utf8ToUtf16(text).c_str());
}

int Feed(const std::vector<std::string>& args, std::ostream& err) {
  // Word 0 is "feed", word 1 picks library a or b, and word 2 is the title or --none.
  if (args.size() < 3 || (args[1] != "a" && args[1] != "b")) return UsageError(err, "ticker");
  const bool a = args[1] == "a";
  // Each library has its own key under Companions; for example, `ticker feed b ...` writes under
  // ...\TickerB.
  const std::u16string key = std::u16string(u"Software\\Velora\\Device\\Companions\\") + (a ? u"TickerA" : u"TickerB");
  const char16_t* const settings = key.c_str();
  // --none writes only None=1 and leaves the key's other values as they are, without deleting the
  // key.
  if (args.size() == 3 && args[2] == "--none") {
    const HRESULT hr = RegistrySetDWORD(HKEY_LOCAL_MACHINE, settings, u"None", 1);
    return hr == S_OK ? kExitOk : Fail(err, "cannot write the settings" + StoreResultReason(hr));
  }
  if (args.size() < 4) return UsageError(err, "ticker");
  // Options start at word 4, after feed, a|b, TITLE and TEXT. Library A accepts --speed, --image
  // and --red; library B accepts --image and --other.
  const auto options =
      a ? Options(args, 4, {"--speed", "--image"}, {"--red"}) : Options(args, 4, {"--image", "--other"}, {});
  if (!options) return UsageError(err, "ticker");
  // Speed is 100 when --speed is not given.
  int32_t speed = 100;
  if (options->contains("--speed")) {
    try {
      // std::stoi throws for a value with no leading digits or one outside int range, and both
      // become a usage error.
      speed = std::stoi(options->at("--speed"));
    } catch (const std::exception&) {
      return UsageError(err, "ticker");
    }
  }
  // The key is deleted first so that an earlier item's values, such as B's Other, do not remain
  // beside the new ones.
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, settings);
  // An absent string option is written as an empty string, so Image is written on every feed that
  // gets this far.
  const auto value = [&](const char* option) { return options->contains(option) ? options->at(option) : ""; };
  // Each write runs while those before it were done; the first refusal is the reason.
  HRESULT hr = Write(HKEY_LOCAL_MACHINE, settings, u"Title", args[2]);
  if (hr == S_OK) hr = Write(HKEY_LOCAL_MACHINE, settings, u"Text", args[3]);
  if (hr == S_OK) hr = Write(HKEY_LOCAL_MACHINE, settings, u"Image", value("--image"));
  // None is written as 0 here, the opposite of what --none writes.
  if (hr == S_OK) hr = RegistrySetDWORD(HKEY_LOCAL_MACHINE, settings, u"None", 0);
  if (a) {
    // The cast stores a negative speed modulo 2^32; for example, -1 becomes 4294967295.
    if (hr == S_OK) hr = RegistrySetDWORD(HKEY_LOCAL_MACHINE, settings, u"Speed", static_cast<DWORD>(speed));
    if (hr == S_OK) hr = RegistrySetDWORD(HKEY_LOCAL_MACHINE, settings, u"Red", options->contains("--red") ? 1 : 0);
  } else if (hr == S_OK) {
    hr = Write(HKEY_LOCAL_MACHINE, settings, u"Other", value("--other"));
  }
  return hr == S_OK ? kExitOk : Fail(err, "cannot write the settings" + StoreResultReason(hr));
}

int Publish(const std::vector<std::string>& args, std::ostream& err) {
  // Options start at word 1, after "publish". All five take a value and none is a flag.
  const auto options = Options(args, 1, {"--title", "--description", "--datetime", "--channel", "--image"}, {});
  if (!options) return UsageError(err, "ticker");
  const std::pair<const char*, const char16_t*> names[] = {{"--title", u"Title"},
                                                           {"--description", u"Description"},
                                                           {"--datetime", u"DateTime"},
                                                           {"--channel", u"Channel"},
                                                           {"--image", u"Image"}};
  // Publish writes under HKEY_CURRENT_USER at the ticker settings key, while feed writes under
  // HKEY_LOCAL_MACHINE.
  const char16_t* key = Velora::Operators::Names::kTickerSettingsKey;
  for (const auto& [option, name] : names) {
    // Only the values given are written; the others keep what the key already holds.
    if (!options->contains(option)) continue;
    if (const HRESULT hr = Write(HKEY_CURRENT_USER, key, name, options->at(option)); hr != S_OK) {
      return Fail(err, "cannot write the ticker settings" + StoreResultReason(hr));
    }
  }
  // The read's result is ignored, so an unreadable Id leaves id at 0 and the first publish writes
  // Id=1. Id is written after all the item's values.
  DWORD id = 0;
  RegistryGetDWORD(HKEY_CURRENT_USER, key, u"Id", &id);
  const HRESULT hr = RegistrySetDWORD(HKEY_CURRENT_USER, key, u"Id", id + 1);
  return hr == S_OK ? kExitOk : Fail(err, "cannot write the ticker settings" + StoreResultReason(hr));
}

int RunTicker(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  // Both handlers get args unsliced, so their word indexes count "feed" or "publish" as word 0.
  if (!args.empty() && args[0] == "feed") return Feed(args, err);
  if (!args.empty() && args[0] == "publish") return Publish(args, err);
  return UsageError(err, "ticker");
}

}  // namespace

// Each usage line holds a form, then a tab and its description. A line starting with a tab
// continues the previous description under the description column.
const Command kTickerCommand{
    "ticker",
    "ticker feed a TITLE TEXT [--speed N] [--red] [--image PATH]\tthe fake ticker library A answers this item\n"
    "ticker feed b TITLE TEXT [--image PATH] [--other TEXT]\tthe fake ticker library B answers this item\n"
    "ticker feed a|b --none\tthat library answers no item\n"
    "ticker publish [--title T] [--description D] [--datetime T] [--channel C] [--image PATH]\n"
    "\tas the outside ticker program: writes the values given, then increments \"Id\"\n",
    RunTicker};

}  // namespace velora::device
