/*
 * Implements the catalogue wrapper by forwarding each operation to the shared DownloadsLibrary
 * table. Every method fetches the export it needs and checks both it and the owned object for null
 * before calling. Texts the library returns are copied into Velora strings at once, so no library
 * pointer is kept. The object made at construction goes back to the library's destroy in the
 * destructor.
 */
#include "operators/pellam/pellam_downloads_wrapper.h"

#include "operators/pellam/downloads_library.h"

namespace Velora::Operators::Pellam {

namespace {

DownloadsLibrary& Library() { return DownloadsLibrary::Instance(); }

// The library's texts stay its own: copied at once; a null one is empty.
Velora::string Copy(const char16_t* text) { return Velora::string(text != nullptr ? text : u""); }

// Null when the create export is missing; the wrapper then stays inert, since every method checks
// m_object first.
void* MakeObject() {
  const auto create = Library().create.Get();
  return create != nullptr ? create() : nullptr;
}

}  // namespace

PellamDownloadsWrapper::PellamDownloadsWrapper() : m_object(MakeObject()) {}

PellamDownloadsWrapper::~PellamDownloadsWrapper() {
  // A null object came from a missing create, so there is nothing to hand to destroy.
  if (m_object == nullptr) return;
  if (const auto destroy = Library().destroy.Get()) destroy(m_object);
}

bool PellamDownloadsWrapper::NewContentAvailable() {
  const auto ask = Library().newContentAvailable.Get();
  if (m_object == nullptr || ask == nullptr) return false;
  // Any non-zero answer counts as available. Acceptance is sent only then, and a missing accept
  // export is skipped without changing the returned value.
  const bool available = ask(m_object) != 0;
  if (available) {
    if (const auto accept = Library().acceptNewContent.Get()) accept(m_object);
  }
  return available;
}

namespace {

// The shared path of the three argument-less launch calls: false when the object or the export is
// missing, otherwise whether the library answered non-zero.
bool Answer(void* object, ce::CompanionExport<PellamDownloadsAnswer>& member) {
  const auto call = member.Get();
  return object != nullptr && call != nullptr && call(object) != 0;
}

// Only the category's id reaches the library, and the category itself is left unchanged.
bool CategoryAnswer(void* object, ce::CompanionExport<PellamDownloadsCategoryCall>& member,
                    const PellamCategory& category) {
  const auto call = member.Get();
  return object != nullptr && call != nullptr && call(object, category.GetCategoryId()) != 0;
}

}  // namespace

bool PellamDownloadsWrapper::UpdateNow() { return Answer(m_object, Library().updateNow); }
bool PellamDownloadsWrapper::LaunchSettings() { return Answer(m_object, Library().launchSettings); }
bool PellamDownloadsWrapper::LaunchAbout() { return Answer(m_object, Library().launchAbout); }

bool PellamDownloadsWrapper::LaunchCategory(PellamCategory& category) {
  return CategoryAnswer(m_object, Library().launchCategory, category);
}

bool PellamDownloadsWrapper::SetNextThumbnail(PellamCategory& category) {
  return CategoryAnswer(m_object, Library().setNextThumbnail, category);
}

bool PellamDownloadsWrapper::LaunchCurrentThumbnail(PellamCategory& category) {
  return CategoryAnswer(m_object, Library().actionCurrentThumbnail, category);
}

int32_t PellamDownloadsWrapper::GetCategoryCount() {
  const auto count = Library().getCategoryCount.Get();
  return m_object != nullptr && count != nullptr ? count(m_object) : 0;
}

boost::intrusive_ptr<PellamCategoryCollection> PellamDownloadsWrapper::GetCategories() {
  boost::intrusive_ptr<PellamCategoryCollection> categories(new PellamCategoryCollection);
  // A wrapper without an object answers an empty but non-null collection.
  if (m_object == nullptr) return categories;
  // Restarts the library's category cursor so that each call lists from the first category. A
  // missing reset export is skipped, and listing goes on from wherever the cursor stands.
  if (const auto reset = Library().resetCategories.Get()) reset(m_object);
  const auto next = Library().getNextCategory.Get();
  if (next == nullptr) return categories;
  // Stops at kMaxCategories items or when next answers 0, whichever comes first; a library that
  // answers non-zero forever yields exactly 1000 categories.
  while (categories->GetCount() < kMaxCategories) {
    const char16_t* icon = nullptr;
    const char16_t* name = nullptr;
    int32_t id = 0;
    // The out values are reset on each pass, so a library that leaves one unset gives an empty
    // text (through Copy) or id 0.
    if (next(m_object, &icon, &name, &id) == 0) break;
    categories->AddItem(PellamCategory(Copy(name), Copy(icon), id));
  }
  return categories;
}

bool PellamDownloadsWrapper::GetNextThumbnail(PellamCategory& category) {
  const auto next = Library().getNextThumbnail.Get();
  if (m_object == nullptr || next == nullptr) return false;
  const char16_t* icon = nullptr;
  const char16_t* title = nullptr;
  const char16_t* copyright = nullptr;
  int32_t isNew = 0;
  const int32_t answer = next(m_object, category.GetCategoryId(), &icon, &title, &copyright, &isNew);
  // Only an answer of exactly 1 stores the thumbnail, yet any non-zero answer returns true; an
  // answer of 2 returns true with the category unchanged.
  if (answer == 1) category.SetThumbnail(Copy(icon), Copy(title), Copy(copyright), isNew != 0);
  return answer != 0;
}

}  // namespace Velora::Operators::Pellam
