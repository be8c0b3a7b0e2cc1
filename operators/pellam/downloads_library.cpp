#include "operators/pellam/downloads_library.h"

namespace Velora::Operators::Pellam {

DownloadsLibrary& DownloadsLibrary::Instance() {
  // Never destroyed: the library stays loaded until the process ends, and a
  // wrapper may still be let go by a Lua state closed at exit.
  static ce::CompanionLibrary* const library = new ce::CompanionLibrary(kPellamDownloadsLibrary);
  static DownloadsLibrary* const instance = new DownloadsLibrary{
      {*library, "PellamDownloads_create"},
      {*library, "PellamDownloads_destroy"},
      {*library, "PellamDownloads_resetCategories"},
      {*library, "PellamDownloads_getCategoryCount"},
      {*library, "PellamDownloads_getNextCategory"},
      {*library, "PellamDownloads_launchCategory"},
      {*library, "PellamDownloads_getNextThumbnail"},
      {*library, "PellamDownloads_setNextThumbnail"},
      {*library, "PellamDownloads_actionCurrentThumbnail"},
      {*library, "PellamDownloads_launchSettings"},
      {*library, "PellamDownloads_launchAbout"},
      {*library, "PellamDownloads_updateNow"},
      {*library, "PellamDownloads_newContentAvailable"},
      {*library, "PellamDownloads_acceptNewContent"},
  };
  return *instance;
}

}  // namespace Velora::Operators::Pellam
