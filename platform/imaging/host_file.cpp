/*
 * Reads a whole host file into memory and replaces one through the CE replace helper. Both turn
 * errno values into HRESULTs through one shared mapping, so they answer the same codes. Reading
 * sizes its buffer once from fstat and fills it in a loop; `out` changes only on success.
 */
#include "platform/imaging/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/files/replace_file.h"

namespace imaging {
namespace {

// Any errno not listed here becomes E_FAIL.
HRESULT FromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    case EACCES:
    case EPERM: return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    // The file system refused, not the file: a caller can say the device
    // root is read-only, or full.
    case EROFS: return HRESULT_FROM_WIN32(ERROR_WRITE_PROTECT);
    case ENOSPC:
    case EDQUOT: return HRESULT_FROM_WIN32(ERROR_DISK_FULL);
    case ENOMEM: return E_OUTOFMEMORY;
    default: return E_FAIL;
  }
}

}  // namespace

HRESULT ReadHostFile(const std::filesystem::path& path, std::vector<uint8_t>& out) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file reports file-not-found here, where FromErrno would say path-not-found.
    return errno == ENOENT || errno == ENOTDIR ? HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) : FromErrno(errno);
  }
  struct stat status {};
  // A folder or device opens but is no regular file, so it counts as missing.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  std::vector<uint8_t> content;
  HRESULT hr = S_OK;
  try {
    content.resize(static_cast<size_t>(status.st_size));
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  size_t done = 0;
  while (SUCCEEDED(hr) && done < content.size()) {
    const ssize_t n = read(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) hr = FromErrno(errno);
    // Shrinking the buffer to what was read ends the loop, since done then equals its size.
    if (n == 0) content.resize(done);  // the file shrank meanwhile
    done += n > 0 ? static_cast<size_t>(n) : 0;
  }
  close(fd);
  if (SUCCEEDED(hr)) out = std::move(content);
  return hr;
}

HRESULT ReplaceHostFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  const int error = ce::ReplaceFileContents(path, bytes);
  return error == 0 ? S_OK : FromErrno(error);
}

}  // namespace imaging
