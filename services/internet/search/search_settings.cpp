/*
 * Turns the values under the settings key into a SearchSettings, leaving each default in place
 * when a value cannot be read, and derives from the base address the origin the download worker
 * opens its sessions on.
 */
#include "services/internet/search/search_settings.h"

#include "platform/ce/text.h"

namespace Velora::Services::google_suggestion {
namespace {

Velora::string ReadText(RegistryKey& key, const char16_t* name, const char16_t* fallback, bool ampersands) {
  Velora::string value(fallback);
  key.ReadString(Velora::string(name), value);
  // Only the address values decode "_amp_". SuggestBase is read with false, so a host name is
  // taken as written.
  if (ampersands) value.findreplacecaseless(u"_amp_", u"&");
  return value;
}

}  // namespace

SearchSettings ReadSearchSettings(RegistryKey& key) {
  SearchSettings settings;
  key.ReadDword(Velora::string(u"MaxFileLen"), settings.maxFileLen);
  key.ReadDword(Velora::string(u"MaxRecentLen"), settings.maxRecentLen);
  settings.suggestBase = ReadText(key, u"SuggestBase", u"https://suggest.example.invalid", false);
  settings.suggest = ReadText(key, u"Suggest", u"/suggest?client=velora&q=", true);
  settings.goToGoogle = ReadText(
      key, u"GoToGoogle", u"https://search.example.invalid/m?source=mobilesearchapp&dc=velora&client=velora", true);
  settings.moreFromGoogle =
      ReadText(key, u"MoreFromGoogle", u"https://search.example.invalid/?source=mobilesearchapp&dc=velora", true);
  settings.googleSearch =
      ReadText(key,
               u"GoogleSearch",
               u"https://search.example.invalid/m/search?source=mobilesearchapp&client=velora&v=1.0",
               true);
  return settings;
}

std::string SuggestOrigin(const Velora::string& suggestBase) {
  const std::string base = ce::Utf16ToUtf8(suggestBase.view());
  std::string origin = base.find("://") != std::string::npos ? base : "http://" + base + ":80";
  while (origin.ends_with('/')) origin.pop_back();
  return origin;
}

}  // namespace Velora::Services::google_suggestion
