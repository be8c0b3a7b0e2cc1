// A fake "PellamDownloads.DLL": the catalogue the device's settings describe
// (HKLM "Software\Velora\Device\Companions\Downloads"), read afresh at each
// call, with every call written to the journal as
// "companion downloads CALL [ARGUMENTS]". Settings:
//   Categories       "NAME|ICON|ID;..." (an empty NAME or ICON is handed out as NULL)
//   Endless          non-zero: the list of categories starts over instead of ending
//   NewContent       what newContentAvailable answers (0 by default)
//   ThumbnailAnswer  what getNextThumbnail answers (1 by default); it fills the
//                    outputs with the next thumbnail whatever it answers
//   Thumbnails.ID    "ICON|TITLE|COPYRIGHT|NEW;..." of category ID, handed out in turn
//   Answer           what the launches, updateNow and setNextThumbnail answer (1)
//   CreateFails      non-zero: create answers NULL
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "operators/pellam/companion_abi.h"
#include "tools/fakes/companions/companion_device.h"

namespace {

using velora::fakes::DecimalText;
using velora::fakes::JournalCall;
using velora::fakes::SettingNumber;
using velora::fakes::SettingText;

constexpr char16_t kKey[] = u"Downloads";
constexpr char16_t kWord[] = u"downloads";

std::vector<std::u16string> Split(const std::u16string& text, char16_t separator) {
  std::vector<std::u16string> parts;
  if (text.empty()) return parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::u16string::npos; start = at + 1) {
    parts.push_back(text.substr(start, at - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

int32_t ParseNumber(const std::u16string& text) {
  const std::string narrow(text.begin(), text.end());
  try {
    return static_cast<int32_t>(std::stol(narrow));
  } catch (...) {
    return 0;
  }
}

// A field, or NULL for an empty one.
const char16_t* Field(const std::vector<std::u16string>& fields, size_t index) {
  return index < fields.size() && !fields[index].empty() ? fields[index].c_str() : nullptr;
}

// One catalogue object: where its enumerations stand, and the texts it has
// handed out, which stay valid until its next call.
struct Catalogue {
  size_t nextCategory = 0;
  std::map<int32_t, size_t> nextThumbnail;
  std::vector<std::u16string> handedOut;
};

Catalogue* Object(void* object) { return static_cast<Catalogue*>(object); }

// The calls that only answer: journaled, then the device's answer.
int32_t AnswerTo(std::u16string_view call, std::u16string_view argument = {}) {
  JournalCall(kWord, call, argument);
  return static_cast<int32_t>(SettingNumber(kKey, u"Answer", 1));
}

}  // namespace

COMPANION_EXPORT void* PellamDownloads_create() {
  JournalCall(kWord, u"create");
  if (SettingNumber(kKey, u"CreateFails", 0) != 0) return nullptr;
  return new Catalogue;
}

COMPANION_EXPORT void PellamDownloads_destroy(void* object) {
  JournalCall(kWord, u"destroy");
  delete Object(object);
}

COMPANION_EXPORT void PellamDownloads_resetCategories(void* object) {
  JournalCall(kWord, u"resetCategories");
  Object(object)->nextCategory = 0;
}

COMPANION_EXPORT int32_t PellamDownloads_getCategoryCount(void*) {
  JournalCall(kWord, u"getCategoryCount");
  return static_cast<int32_t>(Split(SettingText(kKey, u"Categories"), u';').size());
}

COMPANION_EXPORT int32_t PellamDownloads_getNextCategory(void* object, const char16_t** icon, const char16_t** name,
                                                         int32_t* id) {
  JournalCall(kWord, u"getNextCategory");
  Catalogue& catalogue = *Object(object);
  const auto categories = Split(SettingText(kKey, u"Categories"), u';');
  if (categories.empty()) return 0;
  if (catalogue.nextCategory >= categories.size()) {
    if (SettingNumber(kKey, u"Endless", 0) == 0) return 0;
    catalogue.nextCategory = 0;
  }
  catalogue.handedOut = Split(categories[catalogue.nextCategory++], u'|');
  *name = Field(catalogue.handedOut, 0);
  *icon = Field(catalogue.handedOut, 1);
  *id = catalogue.handedOut.size() > 2 ? ParseNumber(catalogue.handedOut[2]) : 0;
  return 1;
}

COMPANION_EXPORT int32_t PellamDownloads_getNextThumbnail(void* object, int32_t categoryId, const char16_t** icon,
                                                          const char16_t** title, const char16_t** copyright,
                                                          int32_t* isNew) {
  JournalCall(kWord, u"getNextThumbnail", DecimalText(categoryId));
  Catalogue& catalogue = *Object(object);
  const auto thumbnails = Split(SettingText(kKey, (u"Thumbnails." + DecimalText(categoryId)).c_str()), u';');
  if (!thumbnails.empty()) {
    size_t& next = catalogue.nextThumbnail[categoryId];
    catalogue.handedOut = Split(thumbnails[next++ % thumbnails.size()], u'|');
    *icon = Field(catalogue.handedOut, 0);
    *title = Field(catalogue.handedOut, 1);
    *copyright = Field(catalogue.handedOut, 2);
    *isNew = catalogue.handedOut.size() > 3 ? ParseNumber(catalogue.handedOut[3]) : 0;
  }
  return static_cast<int32_t>(SettingNumber(kKey, u"ThumbnailAnswer", 1));
}

COMPANION_EXPORT int32_t PellamDownloads_launchCategory(void*, int32_t categoryId) {
  return AnswerTo(u"launchCategory", DecimalText(categoryId));
}

COMPANION_EXPORT int32_t PellamDownloads_setNextThumbnail(void*, int32_t categoryId) {
  return AnswerTo(u"setNextThumbnail", DecimalText(categoryId));
}

COMPANION_EXPORT int32_t PellamDownloads_actionCurrentThumbnail(void*, int32_t categoryId) {
  return AnswerTo(u"actionCurrentThumbnail", DecimalText(categoryId));
}

COMPANION_EXPORT int32_t PellamDownloads_launchSettings(void*) { return AnswerTo(u"launchSettings"); }

COMPANION_EXPORT int32_t PellamDownloads_launchAbout(void*) { return AnswerTo(u"launchAbout"); }

COMPANION_EXPORT int32_t PellamDownloads_updateNow(void*) { return AnswerTo(u"updateNow"); }

COMPANION_EXPORT int32_t PellamDownloads_newContentAvailable(void*) {
  JournalCall(kWord, u"newContentAvailable");
  return SettingNumber(kKey, u"NewContent", 0) != 0 ? 1 : 0;
}

COMPANION_EXPORT void PellamDownloads_acceptNewContent(void*) { JournalCall(kWord, u"acceptNewContent"); }

// Checked by the compiler against the interface the shell calls.
static_assert(std::is_same_v<decltype(&PellamDownloads_create), PellamDownloadsCreate>);
static_assert(std::is_same_v<decltype(&PellamDownloads_getNextCategory), PellamDownloadsNextCategory>);
static_assert(std::is_same_v<decltype(&PellamDownloads_getNextThumbnail), PellamDownloadsNextThumbnail>);
static_assert(std::is_same_v<decltype(&PellamDownloads_launchCategory), PellamDownloadsCategoryCall>);
static_assert(std::is_same_v<decltype(&PellamDownloads_launchSettings), PellamDownloadsAnswer>);
static_assert(std::is_same_v<decltype(&PellamDownloads_acceptNewContent), PellamDownloadsAction>);
