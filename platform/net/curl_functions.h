// The functions of libcurl that the HTTP layer calls, looked up in the
// library at run time. libcurl brings some twenty-five libraries of its own
// (TLS, Kerberos, LDAP, SSH...), and most starts of the shell show the home
// page before any request is sent: the library is loaded when the first of
// its functions is called (curl_library.cpp), not when the shell starts.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

namespace net {

// The library the HTTP layer loads.
inline constexpr char kCurlLibrary[] = "libcurl.so.4";

struct CurlFunctions {
  decltype(&curl_global_init) globalInit;
  decltype(&curl_free) free;
  decltype(&curl_slist_append) slistAppend;
  decltype(&curl_slist_free_all) slistFreeAll;
  decltype(&curl_easy_init) easyInit;
  decltype(&curl_easy_cleanup) easyCleanup;
  decltype(&curl_easy_reset) easyReset;
  decltype(&curl_easy_setopt) easySetopt;
  decltype(&curl_easy_getinfo) easyGetinfo;
  decltype(&curl_easy_perform) easyPerform;
  decltype(&curl_easy_pause) easyPause;
  decltype(&curl_multi_init) multiInit;
  decltype(&curl_multi_cleanup) multiCleanup;
  decltype(&curl_multi_add_handle) multiAddHandle;
  decltype(&curl_multi_remove_handle) multiRemoveHandle;
  decltype(&curl_multi_perform) multiPerform;
  decltype(&curl_multi_poll) multiPoll;
  decltype(&curl_multi_wakeup) multiWakeup;
  decltype(&curl_multi_info_read) multiInfoRead;
  decltype(&curl_share_init) shareInit;
  decltype(&curl_share_setopt) shareSetopt;
  decltype(&curl_share_cleanup) shareCleanup;
  decltype(&curl_url) url;
  decltype(&curl_url_cleanup) urlCleanup;
  decltype(&curl_url_get) urlGet;
  decltype(&curl_url_set) urlSet;
};

// Opens the library of that name and finds every function in it. When it
// cannot be opened or lacks one, one debug line names the library and the
// loader's reason, nothing stays loaded and the answer is null. An opened
// library stays loaded for the life of the process: libcurl's global state
// (TLS back end, resolver) outlives every handle.
std::unique_ptr<const CurlFunctions> LoadCurlFunctions(const std::string& library);

// The process's libcurl, loaded on the first call; null (with the debug
// line) while it cannot be loaded, and tried again on the next call.
const CurlFunctions* ProcessCurl();

}  // namespace net
