// How a file download ended, as its completion reports it.
#pragma once

#include <cstdint>

namespace Velora::Services::HTTP {

enum FileDownloadStatus : int32_t {
  FileDownloadStatus_Success = 0,
  FileDownloadStatus_Failed = 1,
  FileDownloadStatus_NotModified = 2,
};

}  // namespace Velora::Services::HTTP
