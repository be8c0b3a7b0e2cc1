/*
 * Asks statvfs for the read-only flag of the file's folder, or of the current folder when the path
 * has no parent.
 */
#include "platform/ce/files/read_only_media.h"

#include <sys/statvfs.h>

namespace ce {

bool OnReadOnlyMedia(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path();
  struct statvfs media {};
  return statvfs(folder.empty() ? "." : folder.c_str(), &media) == 0 && (media.f_flag & ST_RDONLY) != 0;
}

}  // namespace ce
