#include "platform/imaging/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>

#include "platform/ce/errors.h"

namespace imaging {
namespace {

HRESULT FromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    case EACCES:
    case EPERM:
    case EROFS:
      return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    case ENOMEM:
      return E_OUTOFMEMORY;
    default:
      return E_FAIL;
  }
}

HRESULT WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno);
    }
    written += static_cast<size_t>(n);
  }
  return fsync(fd) == 0 ? S_OK : FromErrno(errno);
}

}  // namespace

HRESULT ReadHostFile(const std::filesystem::path& path, std::vector<uint8_t>& out) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return errno == ENOENT || errno == ENOTDIR ? HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) : FromErrno(errno);
  }
  struct stat status {};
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
    if (n == 0) content.resize(done);  // the file shrank meanwhile
    done += n > 0 ? static_cast<size_t>(n) : 0;
  }
  close(fd);
  if (SUCCEEDED(hr)) out = std::move(content);
  return hr;
}

HRESULT ReplaceHostFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  if (!path.has_filename()) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  std::string temporary = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return FromErrno(errno);
  // mkstemp makes the file private; a saved picture is an ordinary file.
  HRESULT hr = fchmod(fd, 0644) == 0 ? WriteAll(fd, bytes) : FromErrno(errno);
  if (close(fd) != 0 && SUCCEEDED(hr)) hr = FromErrno(errno);
  if (SUCCEEDED(hr) && rename(temporary.c_str(), path.c_str()) != 0) hr = FromErrno(errno);
  if (FAILED(hr)) unlink(temporary.c_str());
  return hr;
}

}  // namespace imaging
