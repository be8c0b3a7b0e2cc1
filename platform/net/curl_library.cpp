// libcurl's functions as the HTTP layer calls them, defined here rather than
// linked: each loads the library on its first call (ProcessCurl) and calls
// the library's own. While the library cannot be loaded, each answers as
// libcurl answers a failure: null for a new handle or list, an error code
// otherwise; the functions that take a handle are only ever called with one
// that the library made, so it is loaded by then.
//
// The variable arguments of the option and information functions are passed
// on by the option's type, the way libcurl reads them.

// The definitions below must not meet libcurl's type-checking macros, which
// bear the names of the functions.
#define CURL_DISABLE_TYPECHECK

#include <cstdarg>

#include "platform/ce/velora_assert.h"
#include "platform/net/curl_functions.h"

namespace {

using net::ProcessCurl;

// For the functions that take something the library made.
const net::CurlFunctions* Loaded() {
  const net::CurlFunctions* curl = ProcessCurl();
  VELORA_ASSERT(curl != nullptr);
  return curl;
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
  const net::CurlFunctions* curl = ProcessCurl();
  return curl ? curl->globalInit(flags) : CURLE_FAILED_INIT;
}

void curl_free(void* pointer) {
  if (pointer != nullptr) Loaded()->free(pointer);
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  const net::CurlFunctions* curl = ProcessCurl();
  return curl ? curl->slistAppend(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  if (list != nullptr) Loaded()->slistFreeAll(list);
}

CURL* curl_easy_init() {
  const net::CurlFunctions* curl = ProcessCurl();
  return curl ? curl->easyInit() : nullptr;
}

void curl_easy_cleanup(CURL* easy) {
  if (easy != nullptr) Loaded()->easyCleanup(easy);
}

void curl_easy_reset(CURL* easy) { Loaded()->easyReset(easy); }

CURLcode curl_easy_setopt(CURL* easy, CURLoption option, ...) {
  const net::CurlFunctions* curl = Loaded();
  va_list arguments;
  va_start(arguments, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    result = curl->easySetopt(easy, option, va_arg(arguments, long));
  } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
    result = curl->easySetopt(easy, option, va_arg(arguments, void*));
  } else if (option < CURLOPTTYPE_OFF_T) {
    result = curl->easySetopt(easy, option, va_arg(arguments, void (*)()));
  } else if (option < CURLOPTTYPE_BLOB) {
    result = curl->easySetopt(easy, option, va_arg(arguments, curl_off_t));
  } else {
    result = curl->easySetopt(easy, option, va_arg(arguments, void*));
  }
  va_end(arguments);
  return result;
}

// Every piece of information is answered through a pointer.
CURLcode curl_easy_getinfo(CURL* easy, CURLINFO info, ...) {
  va_list arguments;
  va_start(arguments, info);
  void* answer = va_arg(arguments, void*);
  va_end(arguments);
  return Loaded()->easyGetinfo(easy, info, answer);
}

CURLcode curl_easy_perform(CURL* easy) { return Loaded()->easyPerform(easy); }

CURLcode curl_easy_pause(CURL* easy, int bitmask) { return Loaded()->easyPause(easy, bitmask); }

CURLM* curl_multi_init() {
  const net::CurlFunctions* curl = ProcessCurl();
  return curl ? curl->multiInit() : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) { return Loaded()->multiCleanup(multi); }

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) { return Loaded()->multiAddHandle(multi, easy); }

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) { return Loaded()->multiRemoveHandle(multi, easy); }

CURLMcode curl_multi_perform(CURLM* multi, int* running) { return Loaded()->multiPerform(multi, running); }

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra[], unsigned int count, int timeoutMs, int* ready) {
  return Loaded()->multiPoll(multi, extra, count, timeoutMs, ready);
}

CURLMcode curl_multi_wakeup(CURLM* multi) { return Loaded()->multiWakeup(multi); }

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) { return Loaded()->multiInfoRead(multi, left); }

CURLSH* curl_share_init() {
  const net::CurlFunctions* curl = ProcessCurl();
  return curl ? curl->shareInit() : nullptr;
}

CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...) {
  const net::CurlFunctions* curl = Loaded();
  va_list arguments;
  va_start(arguments, option);
  CURLSHcode result;
  switch (option) {
    case CURLSHOPT_SHARE:
    case CURLSHOPT_UNSHARE: result = curl->shareSetopt(share, option, va_arg(arguments, int)); break;
    case CURLSHOPT_LOCKFUNC:
    case CURLSHOPT_UNLOCKFUNC: result = curl->shareSetopt(share, option, va_arg(arguments, void (*)())); break;
    case CURLSHOPT_USERDATA: result = curl->shareSetopt(share, option, va_arg(arguments, void*)); break;
    default: result = curl->shareSetopt(share, option); break;
  }
  va_end(arguments);
  return result;
}

CURLSHcode curl_share_cleanup(CURLSH* share) { return Loaded()->shareCleanup(share); }

CURLU* curl_url() {
  const net::CurlFunctions* curl = ProcessCurl();
  return curl ? curl->url() : nullptr;
}

void curl_url_cleanup(CURLU* url) {
  if (url != nullptr) Loaded()->urlCleanup(url);
}

CURLUcode curl_url_get(CURLU* url, CURLUPart part, char** text, unsigned int flags) {
  return Loaded()->urlGet(url, part, text, flags);
}

CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* text, unsigned int flags) {
  return Loaded()->urlSet(url, part, text, flags);
}

}  // extern "C"
