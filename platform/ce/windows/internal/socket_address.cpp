/*
 * Builds an AF_UNIX address from a path: directly when the path fits sun_path, else as
 * /proc/self/fd/N/NAME through an O_PATH descriptor of its folder. That descriptor stays open
 * while the address is in use and is closed on the next naming or on destruction.
 */
#include "platform/ce/windows/internal/socket_address.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/ce/errno_errors.h"
#include "platform/ce/errors.h"

namespace ce::detail {

SocketAddress::~SocketAddress() { CloseFolder(); }

DWORD SocketAddress::Name(const std::filesystem::path& path) {
  // A folder from an earlier naming is closed first, so the address holds at most one descriptor.
  CloseFolder();
  if (SetPath(path.native())) return ERROR_SUCCESS;
  return NameThroughFolder(path);
}

DWORD SocketAddress::NameThroughFolder(const std::filesystem::path& path) {
  const std::string name = path.filename().native();
  folder_ = open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) return ErrorFromErrno(errno);
  const std::string folderName = "/proc/self/fd/" + std::to_string(folder_);
  // The short name reaches the folder only where this process's /proc shows
  // its descriptors; any other file there would take the socket elsewhere.
  struct stat opened {};
  struct stat named {};
  if (fstat(folder_, &opened) != 0) {
    const int error = errno;
    CloseFolder();
    return ErrorFromErrno(error);
  }
  if (stat(folderName.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino ||
      !SetPath(folderName + "/" + name)) {
    CloseFolder();
    return ERROR_FILENAME_EXCED_RANGE;
  }
  return ERROR_SUCCESS;
}

bool SocketAddress::SetPath(const std::string& text) {
  // Text of sizeof(sun_path) bytes or more leaves no room for the terminating zero copied below.
  if (text.size() >= sizeof(address_.sun_path)) return false;
  std::memset(&address_, 0, sizeof(address_));
  address_.sun_family = AF_UNIX;
  std::memcpy(address_.sun_path, text.c_str(), text.size() + 1);
  return true;
}

void SocketAddress::CloseFolder() {
  if (folder_ >= 0) close(folder_);
  folder_ = -1;
}

}  // namespace ce::detail
