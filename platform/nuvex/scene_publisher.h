// The main movie's scene as other processes see it (`velora-device scene`):
// the file run/scene, replaced whole, naming its writer on its first line
// and holding the DumpScene text after it (run_file.h). A scene of a process
// that has ended is not shown, whichever pid namespace it ran in. A burst of
// frames rewrites the file at most every kScenePublishInterval ms, and once
// more at its end: at its last frame, or, when the burst ends without such a
// frame (a hidden window skips its frames), when the program says the burst
// is over.
#pragma once

#include <optional>
#include <string>

#include "platform/ce/types.h"

namespace nuvex {

class Movie;

inline constexpr DWORD kScenePublishInterval = 100;

// What one movie publishes; a reference movie publishes nothing.
class ScenePublisher {
 public:
  ScenePublisher() = default;
  // Withdraws the scene when this process published it last.
  ~ScenePublisher();
  ScenePublisher(const ScenePublisher&) = delete;
  ScenePublisher& operator=(const ScenePublisher&) = delete;

  void AfterLoad(const Movie& movie);
  // After a frame that ran; `wanted` is the frame's answer.
  void AfterFrame(const Movie& movie, bool wanted);
  // After the program's burst of frames ended: publishes the last drawn frame
  // when the interval held it back.
  void AfterBurst(const Movie& movie);

 private:
  void Publish(const Movie& movie);

  bool published_ = false;
  // A drawn frame is newer than the file.
  bool behind_ = false;
  DWORD lastPublished_ = 0;
};

// The scene text of the running process that published last; nullopt when
// there is none (never published, withdrawn, its process ended, or the file
// is not one of ours).
std::optional<std::string> ReadPublishedScene();

}  // namespace nuvex
