#include "platform/nuvex/scene_publisher.h"
#include "tools/velora-device/commands.h"

namespace velora::device {

int RunScene(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty()) {
    err << "velora-device: scene takes no arguments\n" << kUsage;
    return kExitUsage;
  }
  const auto scene = nuvex::ReadPublishedScene();
  if (!scene) {
    err << "velora-device: no running shell has published a scene\n";
    return kExitFailed;
  }
  out << *scene;
  return kExitOk;
}

}  // namespace velora::device
