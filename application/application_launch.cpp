// From a configured application to a running one: the stage for the window
// and the main movie.
#include <stdexcept>

#include "application/application.h"
#include "application/window_messages.h"
#include "foundation/url_module.h"
#include "platform/ce/system_language.h"
#include "platform/ce/windows.h"
#include "platform/nuvex/locale.h"

namespace Velora {
namespace {

// Wraps the text's UTF-16 buffer without copying, so the view is valid only while text lives.
std::u16string_view View(const Velora::string& text) { return {text.c_str(), static_cast<size_t>(text.length())}; }

// Every ".nv" of the path, in any case, becomes ".nuvex".
Velora::string WithNuvexExtension(const Velora::string& path) {
  std::u16string text(View(path));
  // After a replacement the scan resumes past the six inserted characters: "Velora.NV" becomes
  // "Velora.nuvex".
  for (size_t at = 0; at + 3 <= text.size();) {
    if (text[at] == u'.' && (text[at + 1] | 0x20) == u'n' && (text[at + 2] | 0x20) == u'v') {
      text.replace(at, 3, u".nuvex");
      at += 6;
    } else {
      ++at;
    }
  }
  return Velora::string(text.c_str(), static_cast<int32_t>(text.size()));
}

}  // namespace

void Application::Launch() {
  if (m_window == nullptr) throw std::runtime_error("Application::Launch HWND is null, SetHWND must be called first");
  // Stage-init mode is on only during Initialize and is switched off before a failure throws.
  SetStageInitMode(true);
  const bool staged = m_stage.Initialize(m_window);
  SetStageInitMode(false);
  if (!staged) throw std::runtime_error("Nuvex stage initialize failed");
  // With no movie path the stage alone is made ready and m_movie stays as it was.
  if (m_moviePath.GetKind() == zentrix::URL::kEmpty) return;
  std::shared_ptr<nuvex::Movie> movie;
  if (!LoadMovie(m_moviePath, false, movie)) {
    throw std::runtime_error("Application::Launch could not create Velora.nv movie");
  }
  m_movie = movie;
}

bool Application::LoadMovie(zentrix::URL url, bool isReference, std::shared_ptr<nuvex::Movie>& movie) {
  movie = std::make_shared<nuvex::Movie>();
  // A relative URL is resolved against the current module's URL first.
  if (url.GetKind() == zentrix::URL::kRelative) url = zentrix::URL::GetCurrentModuleUrl().MakeAbsolute(url);
  movie->Initialize(m_window);
  const nuvex::LocaleID locale = nuvex::LocaleID::GetLocaleIDByLCID(GetSystemDefaultLangID());
  const Velora::string path = url.ToString(zentrix::URL::kNoQuery);
  // First try: the path without its query, in the locale of the system default language; only this
  // success posts a render request.
  if (movie->Load(View(path), locale.GetName(), isReference)) {
    PostMessageW(m_window, WindowMessages::kRenderRequest, 0, 0);
    return true;
  }
  // Fallback: the same path with each ".nv" turned into ".nuvex", in locale "en-us", and its
  // result is the answer.
  return movie->Load(View(WithNuvexExtension(path)), u"en-us", isReference);
}

}  // namespace Velora
