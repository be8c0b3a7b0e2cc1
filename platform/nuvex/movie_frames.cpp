#include <algorithm>

#include "platform/nuvex/component.h"
#include "platform/nuvex/movie.h"

namespace nuvex {

bool Movie::UpdateAndRender(GLESStage& stage, RenderContext& context) {
  if (!renderEnabled_ || !stage.IsInitialized() || !IsLoaded()) return false;
  ++frameCount_;
  viewport_ = context.GetViewport();

  std::vector<Asset::Handle>& scene = frameScene_;
  std::vector<std::shared_ptr<ScriptState>>& states = frameStates_;
  root_.Collect(scene, false);
  for (const auto& handle : scene) {
    Asset* asset = *handle;
    if (asset != nullptr && asset->GetMovie() == this) asset->Update(frameCount_);
  }

  // Clips of characters from referenced movies run in those movies' states:
  // their requests count for the frames of the movie that shows them.
  states.push_back(state_);
  scene.clear();
  root_.Collect(scene, false);
  for (const auto& handle : scene) {
    const auto* component = dynamic_cast<const Component*>(*handle);
    if (component == nullptr || component->GetComponentClip() == nullptr) continue;
    const auto& state = component->GetComponentClip()->GetScriptState();
    if (std::find(states.begin(), states.end(), state) == states.end()) states.push_back(state);
  }
  bool wanted = updateForced_ || sceneChanged_;
  for (const auto& state : states) wanted = state->TakeRequestedFrame() || wanted;
  // Emptied, keeping their room for the next frame: no handle or state is
  // held between frames.
  scene.clear();
  states.clear();
  sceneChanged_ = false;
  scenePublisher_.AfterFrame(*this, wanted);
  return wanted;
}

void Movie::EndBurst() { scenePublisher_.AfterBurst(*this); }

void Movie::UpdateReset() { sceneChanged_ = true; }

bool Movie::IsSceneChanged() const { return sceneChanged_; }

void Movie::EnableRender(bool enable) { renderEnabled_ = enable; }

void Movie::ForceUpdateEnable(bool enable) { updateForced_ = enable; }

uint64_t Movie::GetFrameCount() const { return frameCount_; }

const Viewport& Movie::GetViewport() const { return viewport_; }

}  // namespace nuvex
