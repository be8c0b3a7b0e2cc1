// The hidden temporary files a download writes beside its target before one
// takes the target's place: ".NAME.velora-download.XXXXXX" for a target NAME,
// made private by mkstemp. The marked name keeps them apart from the
// ".NAME.XXXXXX" files that copiers and synchronisers leave, and each is held
// under an advisory lock (flock) for as long as its download writes it; the
// kernel drops the lock when the process ends. A process killed mid-download
// leaves its file behind, and nothing else would ever remove it: the next
// download to the same target removes every file of the marked name whose
// lock it can take, and nothing else.
//
// The marked name is 24 bytes longer than NAME. When that is more than the
// folder's file system takes in a name (pathconf's _PC_NAME_MAX), NAME gives
// way to ".CUT~DIGEST.velora-download.XXXXXX": CUT is as many of NAME's first
// bytes as leave the whole at that length, cut between UTF-8 characters, and
// DIGEST the FNV-1a hash (32 bits, eight lower-case hex digits) of all of
// NAME, so that two long targets that share CUT still have names of their
// own. The clean-up shortens a target's name by the same rule.
#pragma once

#include <filesystem>
#include <optional>

namespace Velora::Services::HTTP {

class DownloadTemporary {
 public:
  // The marked part of every temporary's name, between NAME and the X's.
  static constexpr char kMark[] = "velora-download";

  // Removes the stale temporaries of `target`, then makes a new empty one,
  // locked until this object goes; none when the folder takes no file, or
  // none of the target's name.
  static std::optional<DownloadTemporary> Make(const std::filesystem::path& target);

  // Lets go of the lock; the file itself stays where it is (moved over the
  // target, or removed, by the download before).
  ~DownloadTemporary();
  DownloadTemporary(DownloadTemporary&& other) noexcept;
  DownloadTemporary& operator=(DownloadTemporary&& other) noexcept;
  DownloadTemporary(const DownloadTemporary&) = delete;
  DownloadTemporary& operator=(const DownloadTemporary&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  DownloadTemporary(std::filesystem::path path, int lock) : path_(std::move(path)), lock_(lock) {}

  std::filesystem::path path_;
  // Open on the file and holding its lock; -1 on a file system that takes
  // no locks, where the clean-up then removes nothing either.
  int lock_ = -1;
};

}  // namespace Velora::Services::HTTP
