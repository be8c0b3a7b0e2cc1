/*
 * Keeps named shared-memory regions as files in a private run folder. CreateFileMappingW makes or
 * reopens the file and backs it to the asked size, and OpenFileMappingW opens one that already
 * exists. Both hand out a handle that owns the descriptor and a fixed size. MapViewOfFile maps
 * that whole size shared and records the view's length in a process-wide table, which
 * UnmapViewOfFile needs to unmap it.
 */
#include "platform/ce/kernel/file_mapping.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/errno_errors.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/backed_file.h"
#include "platform/ce/files/regular_file.h"
#include "platform/ce/kernel/object_names.h"
#include "platform/ce/last_error.h"

namespace {

// Owns the region's descriptor and closes it when the last reference goes; copying is deleted so
// no two objects close the same descriptor.
class MappingHandle : public ce::KernelObject {
 public:
  MappingHandle(int fd, size_t size) : fd_(fd), size_(size) {}
  ~MappingHandle() override { close(fd_); }
  MappingHandle(const MappingHandle&) = delete;
  MappingHandle& operator=(const MappingHandle&) = delete;

  int fd() const { return fd_; }
  size_t size() const { return size_; }

 private:
  int fd_;
  // What every view of this handle covers: the asked size at creation, the file's size at open.
  size_t size_;
};

// The views this process mapped, by address, with their sizes.
ce::Mutex g_viewsMutex;
// Keyed by the exact address MapViewOfFile returned, so UnmapViewOfFile can give munmap the
// length.
std::map<const void*, size_t> g_views GUARDED_BY(g_viewsMutex);

// The region's file (regular_file.h); -1 unless it is a regular file of
// this user that nobody else may open.
int OpenRegionFile(const std::string& path, bool* existed) {
  // Exclusive creation first tells a new file from an old one; if it fails for any reason, the
  // file counts as existing and is opened plainly.
  int fd = ce::OpenRegularFile(path, O_RDWR | O_CREAT | O_EXCL, 0600);
  *existed = fd < 0;
  if (fd < 0) fd = ce::OpenRegularFile(path, O_RDWR);
  if (fd < 0) return -1;
  struct stat status {};
  // Any group or other permission bit rejects the file, whoever made it.
  if (fstat(fd, &status) != 0 || (status.st_mode & 0077) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The file of the named region; nullopt (with the error set) when run/
// cannot hold regions.
std::optional<std::string> RegionPath(LPCWSTR name) {
  const auto folder = ce::PrivateRunFolder("mappings");
  if (!folder) {
    SetLastError(ERROR_ACCESS_DENIED);
    return std::nullopt;
  }
  return (*folder / ce::EscapedObjectName(name)).string();
}

}  // namespace

HANDLE CreateFileMappingW(HANDLE file, void* /*security*/, DWORD /*protect*/, DWORD sizeHigh, DWORD sizeLow,
                          LPCWSTR name) {
  // Example: sizeHigh 1 and sizeLow 0x10 give 0x100000010 bytes.
  const size_t size = (static_cast<size_t>(sizeHigh) << 32) | sizeLow;
  if (file != INVALID_HANDLE_VALUE || name == nullptr || name[0] == 0 || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const auto path = RegionPath(name);
  if (!path) return nullptr;
  bool existed = false;
  const int fd = OpenRegionFile(*path, &existed);
  if (fd < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // Every byte a view may write has its block, so that a full disk fails
  // the creation here instead of a write through the view later.
  if (const int error = ce::BackFile(fd, static_cast<off_t>(size)); error != 0) {
    close(fd);
    SetLastError(ce::ErrorFromErrno(error));
    return nullptr;
  }
  // Set on success too, after every step that can fail, so the creator learns whether the region
  // was already there.
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  // Holds the asked size, not the file's, so a view never covers more than this caller asked for.
  return ce::AddHandle(std::make_shared<MappingHandle>(fd, size));
}

HANDLE OpenFileMappingW(DWORD /*access*/, BOOL /*inherit*/, LPCWSTR name) {
  if (name == nullptr || name[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const auto path = RegionPath(name);
  if (!path) return nullptr;
  const int fd = ce::OpenRegularFile(*path, O_RDWR);
  if (fd < 0) {
    // Only a missing file, as errno reports it after the open, answers ERROR_FILE_NOT_FOUND; any
    // other reason answers ERROR_ACCESS_DENIED.
    SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    return nullptr;
  }
  struct stat status {};
  // An empty file would give a zero-length view. The size is read once, so later growth does not
  // reach this handle.
  if (fstat(fd, &status) != 0 || (status.st_mode & 0077) != 0 || status.st_size <= 0) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return ce::AddHandle(std::make_shared<MappingHandle>(fd, static_cast<size_t>(status.st_size)));
}

size_t ce::MappingSize(HANDLE mapping) {
  const auto region = ce::FindHandleOf<MappingHandle>(mapping);
  // A closed handle, or one of another kind, gives null here and so 0.
  return region ? region->size() : 0;
}

void ce::RemoveFileMapping(LPCWSTR name) {
  if (name == nullptr || name[0] == 0) return;
  // Unlinking removes only the name; open descriptors and mappings keep the bytes. A failed unlink
  // is ignored.
  if (const auto path = RegionPath(name)) unlink(path->c_str());
}

void* MapViewOfFile(HANDLE mapping, DWORD /*access*/, DWORD offsetHigh, DWORD offsetLow, size_t bytes) {
  const auto region = ce::FindHandleOf<MappingHandle>(mapping);
  // Only the whole region is mapped: a nonzero offset, or a count other than 0 or the size, is
  // refused.
  if (!region || offsetHigh != 0 || offsetLow != 0 || (bytes != 0 && bytes != region->size())) {
    SetLastError(region ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Shared, so writes reach the file and every other view of it; the mapping outlives the
  // descriptor the handle closes.
  void* view = mmap(nullptr, region->size(), PROT_READ | PROT_WRITE, MAP_SHARED, region->fd(), 0);
  if (view == MAP_FAILED) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  ce::MutexLock lock(g_viewsMutex);
  g_views.emplace(view, region->size());
  return view;
}

BOOL UnmapViewOfFile(const void* view) {
  ce::MutexLock lock(g_viewsMutex);
  const auto it = g_views.find(view);
  if (it == g_views.end()) return FALSE;
  // The lock spans munmap, so two calls for the same view cannot both unmap it.
  munmap(const_cast<void*>(view), it->second);
  g_views.erase(it);
  return TRUE;
}
