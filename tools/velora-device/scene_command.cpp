/*
 * Prints the scene a running shell has published, and fails when no shell has published one.
 */
#include "platform/nuvex/scene_publisher.h"
#include "tools/velora-device/commands.h"

namespace velora::device {
namespace {

int RunScene(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty()) {
    err << "velora-device: scene takes no arguments\n" << UsageText();
    return kExitUsage;
  }
  const auto scene = nuvex::ReadPublishedScene();
  if (!scene) {
    err << "velora-device: no running shell has published a scene\n";
    return kExitFailed;
  }
  // The scene is written as ReadPublishedScene gives it, with no newline added.
  out << *scene;
  return kExitOk;
}

}  // namespace

const Command kSceneCommand{"scene", "scene\tthe running shell's scene\n", RunScene};

}  // namespace velora::device
