/*
 * Makes folders (0700) and files (0600) that only their owner can reach, and checks a folder for
 * this.
 */
#include "platform/ce/files/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ce {

bool MakePrivateFolder(const std::filesystem::path& folder) {
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool MakePrivateFile(const std::filesystem::path& file) {
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) return close(fd) == 0;
  // O_EXCL answers EEXIST for anything already there, including a link or a folder, and this
  // counts as success.
  return errno == EEXIST;
}

bool IsPrivateFolder(const std::filesystem::path& folder) {
  struct stat info {};
  // lstat makes a link to a private folder fail.
  return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 077) == 0;
}

}  // namespace ce
