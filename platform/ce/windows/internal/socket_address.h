// The address by which a socket file is bound or reached, whatever the length
// of its path. A socket's address holds at most 107 bytes of path
// (sun_path), while a device root may be as deep as its file system allows:
// a path that does not fit is named through a descriptor of its folder,
// /proc/self/fd/N/NAME, as long as the address lives. A process-wide change
// of folder would do it too, but every other thread would see it.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <filesystem>

#include "platform/ce/types.h"

namespace ce::detail {

class SocketAddress {
 public:
  SocketAddress() = default;
  ~SocketAddress();
  SocketAddress(const SocketAddress&) = delete;
  SocketAddress& operator=(const SocketAddress&) = delete;

  // ERROR_SUCCESS once the address names the socket file at `path`. Else:
  // ERROR_FILENAME_EXCED_RANGE when the path does not fit and its folder
  // cannot be named in a shorter way either (a file name longer than the
  // address holds, or no /proc to name the folder by); the reason its folder
  // could not be opened (ERROR_TOO_MANY_OPEN_FILES ...).
  DWORD Name(const std::filesystem::path& path);

  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address_); }
  socklen_t size() const { return sizeof(address_); }

 private:
  DWORD NameThroughFolder(const std::filesystem::path& path);
  // Puts the path text into the address; false when it does not fit.
  bool SetPath(const std::string& text);
  void CloseFolder();

  sockaddr_un address_{};
  // The socket's folder while the address names the file through it.
  int folder_ = -1;
};

}  // namespace ce::detail
