/*
 * Builds a table of libcurl function pointers at run time from a library named by the caller.
 * LoadCurlFunctions fills every field through ce::RunTimeLibrary::Find, then lets Keep decide
 * whether the table is returned or dropped. ProcessCurl hands out one process-wide table through
 * ce::LoadOnce.
 */
#include "platform/net/curl_functions.h"

#include "platform/ce/run_time_library.h"

namespace net {

std::unique_ptr<const CurlFunctions> LoadCurlFunctions(const std::string& library) {
  ce::RunTimeLibrary opened(u"HTTP", library);
  auto f = std::make_unique<CurlFunctions>();
  opened.Find("curl_global_init", f->globalInit);
  opened.Find("curl_free", f->free);
  opened.Find("curl_slist_append", f->slistAppend);
  opened.Find("curl_slist_free_all", f->slistFreeAll);
  opened.Find("curl_easy_init", f->easyInit);
  opened.Find("curl_easy_cleanup", f->easyCleanup);
  opened.Find("curl_easy_reset", f->easyReset);
  opened.Find("curl_easy_setopt", f->easySetopt);
  opened.Find("curl_easy_getinfo", f->easyGetinfo);
  opened.Find("curl_easy_perform", f->easyPerform);
  opened.Find("curl_easy_pause", f->easyPause);
  opened.Find("curl_multi_init", f->multiInit);
  opened.Find("curl_multi_cleanup", f->multiCleanup);
  opened.Find("curl_multi_add_handle", f->multiAddHandle);
  opened.Find("curl_multi_remove_handle", f->multiRemoveHandle);
  opened.Find("curl_multi_perform", f->multiPerform);
  opened.Find("curl_multi_poll", f->multiPoll);
  opened.Find("curl_multi_wakeup", f->multiWakeup);
  opened.Find("curl_multi_info_read", f->multiInfoRead);
  opened.Find("curl_share_init", f->shareInit);
  opened.Find("curl_share_setopt", f->shareSetopt);
  opened.Find("curl_share_cleanup", f->shareCleanup);
  opened.Find("curl_url", f->url);
  opened.Find("curl_url_cleanup", f->urlCleanup);
  opened.Find("curl_url_get", f->urlGet);
  opened.Find("curl_url_set", f->urlSet);
  // A false Keep means the open or some lookup failed; the partly filled table is freed with f
  // when null is returned.
  if (!opened.Keep()) return nullptr;
  return f;
}

// kCurlLibrary is a constexpr array with linkage, as a pointer template argument requires; the
// loader and library name are fixed at compile time rather than passed at the call.
const CurlFunctions* ProcessCurl() { return ce::LoadOnce<CurlFunctions, &LoadCurlFunctions, kCurlLibrary>(); }

}  // namespace net
