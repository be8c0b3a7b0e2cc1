// A sound file played on the host's default ALSA device, decoded by
// libsndfile, on a thread of its own. A file that cannot be decoded or a host
// without sound output plays nothing and is no error. Destroying the playback
// stops it and waits for its thread.
#pragma once

#include <atomic>
#include <filesystem>
#include <thread>

namespace shell {

class HostPlayback {
 public:
  explicit HostPlayback(std::filesystem::path file);
  ~HostPlayback();
  HostPlayback(const HostPlayback&) = delete;
  HostPlayback& operator=(const HostPlayback&) = delete;

 private:
  void Play(const std::filesystem::path& file);

  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Whether HKEY_LOCAL_MACHINE "Software\Velora\Device\Sound" "PlayOnHost" is 1.
bool PlayOnHost();

}  // namespace shell
