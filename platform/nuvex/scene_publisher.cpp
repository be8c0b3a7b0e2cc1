#include "platform/nuvex/scene_publisher.h"

#include "platform/ce/files/run_file.h"
#include "platform/ce/time/clock.h"
#include "platform/nuvex/movie.h"
#include "platform/nuvex/scene_dump.h"

namespace nuvex {
namespace {

constexpr char kSceneFile[] = "scene";

}  // namespace

ScenePublisher::~ScenePublisher() {
  if (published_) ce::WithdrawRunFile(kSceneFile);
}

void ScenePublisher::AfterLoad(const Movie& movie) {
  if (!movie.IsReference()) Publish(movie);
}

void ScenePublisher::AfterFrame(const Movie& movie, bool wanted) {
  if (movie.IsReference()) return;
  // Unsigned difference: right across the tick count's wrap too.
  if (wanted && GetTickCount() - lastPublished_ < kScenePublishInterval) {
    behind_ = true;
    return;
  }
  Publish(movie);
}

void ScenePublisher::AfterBurst(const Movie& movie) {
  if (behind_) Publish(movie);
}

void ScenePublisher::Publish(const Movie& movie) {
  // A failed write is tried again at the next occasion, not at every frame.
  lastPublished_ = GetTickCount();
  behind_ = false;
  if (ce::PublishRunFile(kSceneFile, DumpScene(movie))) published_ = true;
}

std::optional<std::string> ReadPublishedScene() { return ce::ReadRunFile(kSceneFile); }

}  // namespace nuvex
