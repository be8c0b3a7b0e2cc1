/*
 * Downloads a web resource into a file for a script over the shared HTTP client. StartDownload
 * makes a temporary file beside the target and begins a FileWebRequest that writes into it. The
 * request's status callback then chooses the outcome. Complete closes the stream, removes any
 * temporary file still present and fires OnCompletion with the context; on success Install has
 * already renamed the temporary file over the target. Failures posted through the dispatcher are
 * cancelled by the downloader's own owner id, and the request by its id.
 */
#include "services/net/http/http_file_downloader.h"

#include <system_error>

#include "foundation/dispatch/dispatcher.h"
#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/velora_assert.h"

namespace Velora::Services::HTTP {

swig_type_info* HttpFileDownloader::s_pvSwigType = nullptr;

namespace {

// Without a dispatcher the id is 0.
int32_t NewOwnerId() {
  Dispatcher* dispatcher = Dispatcher::TryInstance();
  return dispatcher != nullptr ? dispatcher->NewOwnerId() : 0;
}

}  // namespace

HttpFileDownloader::HttpFileDownloader(const zentrix::WebURL& webUrl, const zentrix::URL& fileUrl)
    : HttpFileDownloader(webUrl, fileUrl, LuaFunction()) {}

HttpFileDownloader::HttpFileDownloader(const zentrix::WebURL& webUrl, const zentrix::URL& fileUrl,
                                       const LuaFunction& context)
    : m_webUrl(webUrl),
      m_fileUrl(fileUrl),
      m_context(context),
      m_client(WinInetHTTPClient::Instance()),
      m_ownerId(NewOwnerId()) {}

HttpFileDownloader::~HttpFileDownloader() {
  // Drops a failure still posted for this downloader, so none fires after it is gone.
  if (Dispatcher* dispatcher = Dispatcher::TryInstance()) dispatcher->Cancel(m_ownerId);
  m_download.reset();
  DiscardTemporary();
}

void HttpFileDownloader::SetOnlyDownloadIfModified(bool onlyIfModified) {
  m_onlyIfModified = onlyIfModified;
  // Changes a request already made as well as the next one.
  if (m_download) m_download->GetRequest()->m_requestInfo.useRememberedLastModified = onlyIfModified;
}

std::optional<std::filesystem::path> HttpFileDownloader::TargetPath() {
  const Velora::string path = m_fileUrl.ToString(zentrix::URL::kNoScheme | zentrix::URL::kNoQuery);
  // An empty path, or one longer than 260 units, has no target.
  if (path.length() == 0 || path.length() > kLongestTargetPath) return std::nullopt;
  return ce::MapPath(path.view());
}

void HttpFileDownloader::StartDownload() {
  VELORA_ASSERT(OnUiThread());
  // The previous request and its file go before a new temporary file is made.
  StopDownload();
  m_download.reset();
  DiscardTemporary();
  const std::optional<std::filesystem::path> target = TargetPath();
  m_temporary = target ? DownloadTemporary::Make(*target) : std::nullopt;
  if (!m_temporary) {
    ce::WriteDebugText(u"HttpDownloadCallback: Invalid target file\n");
    FailLater();
    return;
  }
  m_target = *target;
  m_download = std::make_shared<FileWebRequest>(m_client, m_webUrl, m_temporary->path());
  m_download->GetRequest()->m_requestInfo.useRememberedLastModified = m_onlyIfModified;
  // The request keeps the status callback, which captures this downloader.
  m_requestId =
      m_download->GetRequest()->Begin([this](RequestID id, Status::Value status) { HttpDownloadCallback(id, status); });
}

void HttpFileDownloader::StopDownload() {
  // The failure posted for a start that could not make its file is that
  // start's outcome: after a stop, or the next start, nobody hears it.
  if (Dispatcher* dispatcher = Dispatcher::TryInstance()) dispatcher->Cancel(m_ownerId);
  // The id stays set after a request ends.
  if (m_requestId != kNoRequest) m_client->CancelRequest(m_requestId);
}

void HttpFileDownloader::HttpDownloadCallback(RequestID, Status::Value status) {
  // 200 is installed, 304 counts as not modified, any other code or a missing response fails;
  // statuses that are not final are progress and are ignored.
  if (status == Status::Completed) {
    const std::shared_ptr<FileWebResponse> response = m_download ? m_download->GetResponse() : nullptr;
    const uint16_t code = response ? response->GetHeaders().statusCode : 0;
    if (code == 200) {
      if (Install()) {
        ce::WriteDebugText(u"HttpDownloadCallback: File Downloaded!\n");
        Complete(FileDownloadStatus_Success);
      } else {
        ce::WriteDebugText(u"HttpDownloadCallback: File could not be written\n");
        Complete(FileDownloadStatus_Failed);
      }
    } else if (code == 304) {
      ce::WriteDebugText(u"HttpDownloadCallback: File Not Modified!\n");
      Complete(FileDownloadStatus_NotModified);
    } else {
      ce::WriteDebugText(u"HttpDownloadCallback: Invalid Response\n");
      Complete(FileDownloadStatus_Failed);
    }
  } else if (Status::IsFinal(status)) {
    ce::WriteDebugText(u"HttpDownloadCallback: HTTP Status Error\n");
    Complete(FileDownloadStatus_Failed);
  }
}

bool HttpFileDownloader::Install() {
  const std::shared_ptr<FileResponseStream> stream = m_download->GetStream();
  // The stream must be open, unfailed and closed cleanly before the rename, or the target is left
  // as it was.
  if (!stream->IsOpen() || stream->fail() || !stream->Close()) return false;
  std::error_code error;
  std::filesystem::rename(m_temporary->path(), m_target, error);
  if (error) return false;
  // Releasing the temporary file here keeps Complete's DiscardTemporary from removing the
  // installed file.
  m_temporary.reset();
  return true;
}

void HttpFileDownloader::DiscardTemporary() {
  if (!m_temporary) return;
  // Removed while still locked, so that no clean-up takes it meanwhile.
  std::error_code ignored;
  std::filesystem::remove(m_temporary->path(), ignored);
  m_temporary.reset();
}

void HttpFileDownloader::FailLater() {
  Dispatcher::Post(m_ownerId, [this] { Complete(FileDownloadStatus_Failed); });
}

void HttpFileDownloader::Complete(FileDownloadStatus outcome) {
  // The temporary file is of no use once the outcome is known.
  if (m_download) m_download->GetStream()->Close();
  DiscardTemporary();
  OnCompletion.Fire(this, outcome, m_context);
}

}  // namespace Velora::Services::HTTP
