// Downloads one web resource into a file for a script, optionally only when
// the server's copy is newer than the one fetched before, and tells its
// listeners how it went: (downloader, outcome, context). The body goes to a
// temporary file beside the target, which replaces the target only when the
// server answered 200 and the whole body reached the disk; any other outcome
// leaves an earlier file as it was; one a killed process left behind goes when
// the next download to the target starts. The target is a device path of at
// most 260 units. UI thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include <boost/intrusive_ptr.hpp>

#include "foundation/events/event.h"
#include "foundation/lua/lua_function.h"
#include "foundation/lua/script_object.h"
#include "foundation/url/web_url.h"
#include "services/common/http/file_download_status.h"
#include "services/net/http/download_temporaries.h"
#include "services/net/http/file_web_request.h"
#include "services/net/http/http_client.h"

namespace Velora::Services::HTTP {

class HttpFileDownloader : public zentrix::IGetScriptObject {
 public:
  static constexpr int32_t kLongestTargetPath = 260;
  static constexpr RequestID kNoRequest = ~RequestID{0};

  HttpFileDownloader(const zentrix::WebURL& webUrl, const zentrix::URL& fileUrl);
  HttpFileDownloader(const zentrix::WebURL& webUrl, const zentrix::URL& fileUrl, const LuaFunction& context);
  // Cancels a download still running, without an event.
  virtual ~HttpFileDownloader();
  HttpFileDownloader(const HttpFileDownloader&) = delete;
  HttpFileDownloader& operator=(const HttpFileDownloader&) = delete;

  // Stops a running download, then starts one into a fresh temporary file;
  // each start ends in one outcome, unless stopped.
  virtual void StartDownload();
  // Cancels the current request, or the failure of a start that could not
  // begin; no event.
  virtual void StopDownload();
  // The status callback of the download.
  virtual void HttpDownloadCallback(RequestID id, Status::Value status);

  // kNoRequest before the first start.
  RequestID GetRequestID() const { return m_requestId; }
  zentrix::WebURL GetWebURL() const { return m_webUrl; }
  zentrix::URL GetFileURL() const { return m_fileUrl; }
  LuaFunction GetContext() const { return m_context; }
  void SetContext(const LuaFunction& context) { m_context = context; }
  bool GetOnlyDownloadIfModified() const { return m_onlyIfModified; }
  void SetOnlyDownloadIfModified(bool onlyIfModified);

  zentrix::event<void(HttpFileDownloader*, FileDownloadStatus, LuaFunction)> OnCompletion;

  // Filled by the core script module.
  static swig_type_info* s_pvSwigType;
  zentrix::SwigScriptObject GetScriptObject() override { return zentrix::SwigScriptObject{s_pvSwigType, this, false}; }

 private:
  // The target's host path, or none when it is too long or outside the
  // device's file system.
  std::optional<std::filesystem::path> TargetPath();
  // Takes the finished download's file over the target; false when the body
  // did not reach the disk whole.
  bool Install();
  void DiscardTemporary();
  // Fires Failed from the dispatcher, not inside StartDownload, under the
  // downloader's owner id, which StopDownload cancels.
  void FailLater();
  void Complete(FileDownloadStatus outcome);

  RequestID m_requestId = kNoRequest;
  zentrix::WebURL m_webUrl;
  zentrix::URL m_fileUrl;
  LuaFunction m_context;
  boost::intrusive_ptr<WinInetHTTPClient> m_client;
  std::shared_ptr<FileWebRequest> m_download;
  bool m_onlyIfModified = false;
  std::filesystem::path m_target;
  // The file the running download writes, locked while it does.
  std::optional<DownloadTemporary> m_temporary;
  const int32_t m_ownerId;
};

}  // namespace Velora::Services::HTTP
