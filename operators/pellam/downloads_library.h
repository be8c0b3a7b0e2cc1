// The binding of "PellamDownloads.DLL", shared by every catalogue wrapper of
// the process: one cached address per member (companion_library.h).
#pragma once

#include "operators/pellam/companion_abi.h"
#include "platform/ce/kernel/companion_library.h"

namespace Velora::Operators::Pellam {

// Binds each PellamDownloads entry point the catalogue wrapper uses to a CompanionExport of the
// one operator library, named by the library's exported symbol in downloads_library.cpp. Instance
// returns the single process-wide table. Callers fetch an address with Get and check it for null
// before calling, as the wrapper does every time. setNextThumbnail and actionCurrentThumbnail
// share launchCategory's category-call signature.
struct DownloadsLibrary {
  ce::CompanionExport<PellamDownloadsCreate> create;
  ce::CompanionExport<PellamDownloadsDestroy> destroy;
  ce::CompanionExport<PellamDownloadsReset> resetCategories;
  ce::CompanionExport<PellamDownloadsCount> getCategoryCount;
  ce::CompanionExport<PellamDownloadsNextCategory> getNextCategory;
  ce::CompanionExport<PellamDownloadsCategoryCall> launchCategory;
  ce::CompanionExport<PellamDownloadsNextThumbnail> getNextThumbnail;
  ce::CompanionExport<PellamDownloadsCategoryCall> setNextThumbnail;
  ce::CompanionExport<PellamDownloadsCategoryCall> actionCurrentThumbnail;
  ce::CompanionExport<PellamDownloadsAnswer> launchSettings;
  ce::CompanionExport<PellamDownloadsAnswer> launchAbout;
  ce::CompanionExport<PellamDownloadsAnswer> updateNow;
  ce::CompanionExport<PellamDownloadsAnswer> newContentAvailable;
  ce::CompanionExport<PellamDownloadsAction> acceptNewContent;

  static DownloadsLibrary& Instance();
};

}  // namespace Velora::Operators::Pellam
