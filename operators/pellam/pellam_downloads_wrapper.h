// PellamDownloadsWrapper: the downloads catalogue of the operator's library
// "PellamDownloads.DLL" for scripts. The wrapper owns one catalogue object,
// made by the library's create and freed by its destroy; every operation is a
// direct call into the library on the UI thread. Without the library (or the
// member, or an object create refused) each operation answers false, 0 or an
// empty collection and calls nothing.
#pragma once

#include <boost/intrusive_ptr.hpp>
#include <cstdint>

#include "foundation/lists/simple_collection.h"
#include "operators/pellam/pellam_category.h"

namespace Velora::Operators::Pellam {

using PellamCategoryCollection = Velora::SimpleCollection<PellamCategory>;

class PellamDownloadsWrapper {
 public:
  // A library that never ends its list of categories must not hold the UI
  // thread: the list is cut here.
  static constexpr uint32_t kMaxCategories = 1000;

  PellamDownloadsWrapper();
  virtual ~PellamDownloadsWrapper();
  PellamDownloadsWrapper(const PellamDownloadsWrapper&) = delete;
  PellamDownloadsWrapper& operator=(const PellamDownloadsWrapper&) = delete;

  // Whether new content arrived; when it did, the library is told at once
  // that it has been seen.
  bool NewContentAvailable();
  bool UpdateNow();
  bool LaunchSettings();
  bool LaunchAbout();
  bool LaunchCategory(PellamCategory& category);
  bool SetNextThumbnail(PellamCategory& category);
  bool LaunchCurrentThumbnail(PellamCategory& category);
  int32_t GetCategoryCount();
  // The categories from the first on, each with no thumbnail yet.
  boost::intrusive_ptr<PellamCategoryCollection> GetCategories();
  // Fetches the category's next thumbnail into it when the library answers
  // exactly 1; any other answer leaves the category as it was.
  bool GetNextThumbnail(PellamCategory& category);

 private:
  void* m_object;  // the library's, null when it could not be made
};

}  // namespace Velora::Operators::Pellam
