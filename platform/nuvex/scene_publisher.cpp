#include "platform/nuvex/scene_publisher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <span>
#include <utility>

#include "platform/ce/clock.h"
#include "platform/ce/device_root.h"
#include "platform/ce/replace_file.h"
#include "platform/nuvex/movie.h"
#include "platform/nuvex/scene_dump.h"

namespace nuvex {
namespace {

namespace fs = std::filesystem;

fs::path ScenePath() { return ce::RunDirectory() / "scene"; }

struct SceneFile {
  pid_t writer = 0;
  std::string scene;
};

// The whole file, when it is a regular file of this user: run/ may be shared
// with programs of other users, whose words are not taken for ours.
std::optional<std::string> ReadOwnFile(const fs::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::string> text;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid()) {
    text.emplace();
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) {
        text->append(buffer, static_cast<size_t>(n));
      } else if (n == 0) {
        break;
      } else if (errno != EINTR) {
        text.reset();
        break;
      }
    }
  }
  close(fd);
  return text;
}

// "PID\n" then the scene; nullopt for anything else.
std::optional<SceneFile> ReadSceneFile() {
  const auto text = ReadOwnFile(ScenePath());
  if (!text) return std::nullopt;
  const size_t lineEnd = text->find('\n');
  if (lineEnd == std::string::npos) return std::nullopt;
  SceneFile file;
  const char* first = text->data();
  const auto [end, error] = std::from_chars(first, first + lineEnd, file.writer);
  if (error != std::errc() || end != first + lineEnd || file.writer <= 0) return std::nullopt;
  file.scene = text->substr(lineEnd + 1);
  return file;
}

bool ProcessRuns(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

ScenePublisher::~ScenePublisher() {
  if (!published_) return;
  const auto file = ReadSceneFile();
  if (file && file->writer == getpid()) std::remove(ScenePath().c_str());
}

void ScenePublisher::AfterLoad(const Movie& movie) {
  if (!movie.IsReference()) Publish(movie);
}

void ScenePublisher::AfterFrame(const Movie& movie, bool wanted) {
  if (movie.IsReference()) return;
  // Unsigned difference: right across the tick count's wrap too.
  if (wanted && GetTickCount() - lastPublished_ < kScenePublishInterval) return;
  Publish(movie);
}

void ScenePublisher::Publish(const Movie& movie) {
  // A failed write is tried again at the next occasion, not at every frame.
  lastPublished_ = GetTickCount();
  const fs::path run = ce::RunDirectory();
  if (mkdir(run.c_str(), 0700) != 0 && errno != EEXIST) return;
  const std::string text = std::to_string(getpid()) + '\n' + DumpScene(movie);
  if (ce::ReplaceFileContents(ScenePath(), std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())) ==
      0) {
    published_ = true;
  }
}

std::optional<std::string> ReadPublishedScene() {
  auto file = ReadSceneFile();
  if (!file || !ProcessRuns(file->writer)) return std::nullopt;
  return std::move(file->scene);
}

}  // namespace nuvex
